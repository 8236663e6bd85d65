// Natives of java.lang.String and java.lang.StringBuffer. Bodies move at every allocation, so
// characters are always copied from a reference and an index, never from a saved address.
#include <cstring>

#include "vm/class_table.h"
#include "vm/exception.h"
#include "vm/heap.h"
#include "vm/java_string.h"
#include "vm/native.h"
#include "vm/nativestack.h"

namespace {

// StringBuffer fields: value, count, shared.
constexpr uint32_t kBufferValue = 0;
constexpr uint32_t kBufferCount = 4;
// Nonzero from the moment toString hands the array to a String. While it is set, appendChars gives
// the buffer an array of its own before writing, because the String's characters must not change.
constexpr uint32_t kBufferShared = 8;

Ref stringValue(Ref s) {
    return fieldWord(s, kStringValueOffset);
}
uint32_t stringOffset(Ref s) {
    return fieldWord(s, kStringOffsetOffset);
}
int32_t stringCount(Ref s) {
    return int32_t(fieldWord(s, kStringCountOffset));
}
// Adds the String's own offset, since several Strings can share one array: offset 2 and count 3
// cover elements 2 to 4. The address holds only until the next allocation, so callers that
// allocate compute it again afterwards.
const uint16_t* stringChars(Ref s) {
    return arrayElements<uint16_t>(stringValue(s)) + stringOffset(s);
}

// Creating the exception allocates, so addresses taken before the call are stale. Callers return
// straight after it and push no result.
void throwNew(const char* className) {
    rvk_throw(rvk_newThrowable(className));
}
// Takes an existing object instead of allocating one, so running out of memory can still be
// reported when there is no room for a new exception.
void throwPre(PreallocatedException which) {
    rvk_throw(preallocatedExceptions[which]);
}

// A null result means the allocation failed; it is passed up until a native throws
// PRE_OUT_OF_MEMORY.
Ref newCharArray(int32_t count) {
    return rvk_newArray(primitiveArrayClasses[5], count);
}

// A String over the array's characters [offset, offset + count), sharing the array.
Ref newStringSharing(Ref array, uint32_t offset, int32_t count) {
    // The volatile local is written before the allocation and read back after it, which keeps the
    // reference in this frame's memory across the call.
    volatile Ref keep = array;
    Ref s = rvk_newObject(vmClassString);
    if (!s) {
        return 0;
    }
    fieldWord(s, kStringValueOffset) = keep;
    fieldWord(s, kStringOffsetOffset) = offset;
    fieldWord(s, kStringCountOffset) = uint32_t(count);
    return s;
}

// A String with a new array holding a copy of array[offset, offset + count).
Ref newStringCopying(Ref array, uint32_t offset, int32_t count) {
    volatile Ref source = array;
    Ref copy = newCharArray(count);
    if (!copy) {
        return 0;
    }
    // Both addresses are computed after the allocation. One taken before it could point to where
    // the source body used to be.
    std::memcpy(arrayElements<uint16_t>(copy), arrayElements<uint16_t>(source) + offset,
                size_t(count) * 2);
    return newStringSharing(copy, 0, count);
}

// Ends a native that returns a String: null stands for a failed allocation and becomes the
// exception, anything else becomes the result. Callers do nothing after it.
void pushStringOrThrow(Ref s) {
    if (!s) {
        throwPre(PRE_OUT_OF_MEMORY);
        return;
    }
    nativePush(s);
}

// Compares the 16-bit units as raw bytes, hence the doubled count, and checks no bounds: callers
// must already know that aFrom + count fits in a and count fits in b. A count of 0 matches.
bool regionMatches(Ref a, int32_t aFrom, Ref b, int32_t count) {
    return std::memcmp(stringChars(a) + aFrom, stringChars(b), size_t(count) * 2) == 0;
}

// A negative start counts as 0, and a start at or past the end skips the loop and gives -1.
int32_t indexOfChar(Ref s, int32_t ch, int32_t from) {
    int32_t count = stringCount(s);
    if (from < 0) {
        from = 0;
    }
    const uint16_t* chars = stringChars(s);
    for (int32_t i = from; i < count; i++) {
        // The stored character is widened, not ch narrowed, so a negative ch or one above 0xFFFF
        // matches nothing instead of matching by its low 16 bits.
        if (chars[i] == uint32_t(ch)) {
            return i;
        }
    }
    return -1;
}

int32_t indexOfString(Ref s, Ref str, int32_t from) {
    int32_t count = stringCount(s);
    int32_t n = stringCount(str);
    // An empty str is found at the start index only while that index lies inside s: in "abc" it
    // gives 1 from 1 but -1 from 3. The one exception is an empty s searched from 0, which gives
    // 0.
    if (from >= count) {
        return (count == 0 && from == 0 && n == 0) ? 0 : -1;
    }
    if (from < 0) {
        from = 0;
    }
    if (n == 0) {
        return from;
    }
    // The last possible start is count - n: for "lo" in "hello" that is 3, where it matches. If
    // str is longer than s the bound is negative and the loop never runs.
    for (int32_t i = from; i <= count - n; i++) {
        if (regionMatches(s, i, str, n)) {
            return i;
        }
    }
    return -1;
}

bool startsWith(Ref s, Ref prefix, int32_t toffset) {
    int32_t n = stringCount(prefix);
    // Subtracting instead of computing toffset + n avoids overflow for a huge toffset. A prefix
    // longer than s makes the right side negative, so every toffset that passed the first test
    // fails here.
    if (toffset < 0 || toffset > stringCount(s) - n) {
        return false;
    }
    return regionMatches(s, toffset, prefix, n);
}

// getChars of String and StringBuffer: chars [begin, end) of the source to dst[dstBegin].
void copyChars(Ref sourceArray, uint32_t sourceOffset, int32_t count, int32_t begin, int32_t end,
               Ref dst, int32_t dstBegin) {
    // Together the three tests give 0 <= begin <= end <= count. They come before the null test, so
    // a bad range is reported even when dst is null as well.
    if (begin < 0 || end > count || begin > end) {
        throwNew("java/lang/StringIndexOutOfBoundsException");
        return;
    }
    if (!dst) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    // The sum below is done in 64 bits, since a dstBegin near 0x7FFFFFFF plus n would overflow an
    // int and slip past the bound.
    int64_t n = int64_t(end) - begin;
    if (dstBegin < 0 || int64_t(dstBegin) + n > int64_t(arrayLength(dst))) {
        throwPre(PRE_ARRAY_INDEX);
        return;
    }
    // memmove allows for dst being the source array itself with overlapping ranges.
    std::memmove(arrayElements<uint16_t>(dst) + dstBegin,
                 arrayElements<uint16_t>(sourceArray) + sourceOffset + begin, size_t(n) * 2);
}

// Used by append in place of a null String argument. It stays 0 until rvkSetNullString stores one.
Ref nullString = 0;

// Grows the buffer's array to at least `minimum` characters.
bool expandBuffer(Ref buffer, int32_t minimum) {
    volatile Ref keep = buffer;
    int32_t capacity = int32_t(arrayLength(fieldWord(buffer, kBufferValue)));
    // Doubles the capacity and adds 2, so 16 becomes 34; a minimum of 40 would win over that. The
    // 64-bit product is capped at the largest int.
    int64_t grown = int64_t(capacity) * 2 + 2;
    int32_t size = grown > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(grown);
    if (size < minimum) {
        size = minimum;
    }
    Ref array = newCharArray(size);
    if (!array) {
        return false;
    }
    Ref b = keep;
    // Just the characters in use are copied; the rest of the new array is spare room.
    std::memcpy(arrayElements<uint16_t>(array), arrayElements<uint16_t>(fieldWord(b, kBufferValue)),
                size_t(fieldWord(b, kBufferCount)) * 2);
    // The buffer is the sole user of the new array, so the shared mark goes. A String made earlier
    // keeps the old array with its text unchanged.
    fieldWord(b, kBufferValue) = array;
    fieldWord(b, kBufferShared) = 0;
    return true;
}

// Appends count chars of array[offset...] to the buffer; pushes the buffer.
void appendChars(Ref buffer, Ref array, uint32_t offset, int32_t count) {
    // expandBuffer allocates, so both references are held here across it and addresses are
    // computed only afterwards.
    volatile Ref keepBuffer = buffer;
    volatile Ref keepArray = array;
    int32_t used = int32_t(fieldWord(buffer, kBufferCount));
    // This 64-bit test must come first, as used + count is computed as a plain int from here on.
    if (int64_t(used) + count > 0x7FFFFFFF) {
        throwPre(PRE_OUT_OF_MEMORY);
        return;
    }
    // With capacity 16, 14 characters used and 5 to add, 19 does not fit and the array grows to
    // 34. If the text fits, the array is replaced only when a String shares it.
    if (used + count > int32_t(arrayLength(fieldWord(buffer, kBufferValue)))) {
        if (!expandBuffer(buffer, used + count)) {
            throwPre(PRE_OUT_OF_MEMORY);
            return;
        }
    } else if (fieldWord(buffer, kBufferShared)) {
        // A minimum of 0 is enough because the doubled size already exceeds the old capacity,
        // where the text was found to fit.
        if (!expandBuffer(buffer, 0)) {
            throwPre(PRE_OUT_OF_MEMORY);
            return;
        }
    }
    buffer = keepBuffer;
    // When the appended String shares this buffer's old array, keepArray still refers to that
    // array, so source and target are different arrays by now.
    std::memcpy(arrayElements<uint16_t>(fieldWord(buffer, kBufferValue)) + used,
                arrayElements<uint16_t>(Ref(keepArray)) + offset, size_t(count) * 2);
    fieldWord(buffer, kBufferCount) = uint32_t(used + count);
    nativePush(buffer);
}

} // namespace

HM_NATIVE(Java_java_lang_String_length) {
    nativePush(uint32_t(stringCount(nativePop())));
}

HM_NATIVE(Java_java_lang_String_charAt) {
    // Arguments come off the stack last one first and the receiver comes last. The natives here
    // follow this order, and changing it would mix up the operands.
    int32_t index = nativePopInt();
    Ref s = nativePop();
    if (index < 0 || index >= stringCount(s)) {
        throwNew("java/lang/StringIndexOutOfBoundsException");
        return;
    }
    nativePush(stringChars(s)[index]);
}

HM_NATIVE(Java_java_lang_String_getChars) {
    int32_t dstBegin = nativePopInt();
    Ref dst = nativePop();
    int32_t end = nativePopInt();
    int32_t begin = nativePopInt();
    Ref s = nativePop();
    copyChars(stringValue(s), stringOffset(s), stringCount(s), begin, end, dst, dstBegin);
}

HM_NATIVE(Java_java_lang_String_equals) {
    Ref other = nativePop();
    Ref s = nativePop();
    bool equal = s == other;
    // Identity has settled the same-object case. The class must be exactly String before other's
    // fields are read, because on another class those offsets would mean something else.
    if (!equal && other && rvk_getClass(other) == vmClassString) {
        int32_t n = stringCount(s);
        equal = n == stringCount(other) && regionMatches(s, 0, other, n);
    }
    nativePush(equal);
}

HM_NATIVE(Java_java_lang_String_compareTo) {
    Ref other = nativePop();
    Ref s = nativePop();
    if (!other) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    int32_t n = stringCount(s);
    int32_t m = stringCount(other);
    const uint16_t* a = stringChars(s);
    const uint16_t* b = stringChars(other);
    // The first differing unit decides: "abc" against "abd" gives 99 - 100 = -1. If one is a
    // prefix of the other, the length difference is pushed below, so "ab" against "abcd" gives -2.
    for (int32_t i = 0; i < n && i < m; i++) {
        if (a[i] != b[i]) {
            nativePush(uint32_t(int32_t(a[i]) - int32_t(b[i])));
            return;
        }
    }
    nativePush(uint32_t(n - m));
}

HM_NATIVE(Java_java_lang_String_startsWith__Ljava_lang_String_2IZ) {
    int32_t toffset = nativePopInt();
    Ref prefix = nativePop();
    Ref s = nativePop();
    if (!prefix) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    nativePush(startsWith(s, prefix, toffset));
}

HM_NATIVE(Java_java_lang_String_startsWith__Ljava_lang_String_2Z) {
    Ref prefix = nativePop();
    Ref s = nativePop();
    if (!prefix) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    nativePush(startsWith(s, prefix, 0));
}

HM_NATIVE(Java_java_lang_String_endsWith) {
    Ref suffix = nativePop();
    Ref s = nativePop();
    if (!suffix) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    // A suffix longer than s gives a negative offset, which startsWith answers with false.
    nativePush(startsWith(s, suffix, stringCount(s) - stringCount(suffix)));
}

HM_NATIVE(Java_java_lang_String_hashCode) {
    Ref s = nativePop();
    // Unsigned arithmetic wraps as Java's int does, without signed overflow in C++. For "ab" the
    // result is 97 * 31 + 98 = 3105.
    uint32_t h = 0;
    const uint16_t* chars = stringChars(s);
    for (int32_t i = 0, n = stringCount(s); i < n; i++) {
        h = h * 31 + chars[i];
    }
    nativePush(h);
}

HM_NATIVE(Java_java_lang_String_indexOf__III) {
    int32_t from = nativePopInt();
    int32_t ch = nativePopInt();
    Ref s = nativePop();
    nativePush(uint32_t(indexOfChar(s, ch, from)));
}

HM_NATIVE(Java_java_lang_String_indexOf__II) {
    int32_t ch = nativePopInt();
    Ref s = nativePop();
    nativePush(uint32_t(indexOfChar(s, ch, 0)));
}

HM_NATIVE(Java_java_lang_String_indexOf__Ljava_lang_String_2II) {
    int32_t from = nativePopInt();
    Ref str = nativePop();
    Ref s = nativePop();
    if (!str) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    nativePush(uint32_t(indexOfString(s, str, from)));
}

HM_NATIVE(Java_java_lang_String_indexOf__Ljava_lang_String_2I) {
    Ref str = nativePop();
    Ref s = nativePop();
    if (!str) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    nativePush(uint32_t(indexOfString(s, str, 0)));
}

namespace {
void substring(Ref s, int32_t begin, int32_t end) {
    int32_t count = stringCount(s);
    if (begin < 0 || end > count || begin > end) {
        throwNew("java/lang/StringIndexOutOfBoundsException");
        return;
    }
    // The full range returns the receiver itself, with no allocation. trim relies on this when
    // there is nothing to strip.
    if (begin == 0 && end == count) {
        nativePush(s);
        return;
    }
    // No characters are copied: taking 1 to 3 of a String with offset 4 gives offset 5 and count 2
    // over the same array, which stays in use as long as the new String does.
    pushStringOrThrow(
        newStringSharing(stringValue(s), stringOffset(s) + uint32_t(begin), end - begin));
}
} // namespace

HM_NATIVE(Java_java_lang_String_substring__IILjava_lang_String_2) {
    int32_t end = nativePopInt();
    int32_t begin = nativePopInt();
    substring(nativePop(), begin, end);
}

HM_NATIVE(Java_java_lang_String_substring__ILjava_lang_String_2) {
    int32_t begin = nativePopInt();
    Ref s = nativePop();
    substring(s, begin, stringCount(s));
}

HM_NATIVE(Java_java_lang_String_concat) {
    volatile Ref other = nativePop();
    volatile Ref s = nativePop();
    if (!other) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    int32_t n = stringCount(s);
    int32_t m = stringCount(other);
    // Appending an empty String returns the receiver itself.
    if (m == 0) {
        nativePush(s);
        return;
    }
    if (int64_t(n) + m > 0x7FFFFFFF) {
        throwPre(PRE_OUT_OF_MEMORY);
        return;
    }
    Ref array = newCharArray(n + m);
    if (!array) {
        throwPre(PRE_OUT_OF_MEMORY);
        return;
    }
    // Character addresses are taken only now, after the allocation. Nothing below allocates until
    // both copies are done.
    uint16_t* out = arrayElements<uint16_t>(array);
    std::memcpy(out, stringChars(s), size_t(n) * 2);
    std::memcpy(out + n, stringChars(other), size_t(m) * 2);
    pushStringOrThrow(newStringSharing(array, 0, n + m));
}

HM_NATIVE(Java_java_lang_String_replace) {
    uint16_t to = uint16_t(nativePop());
    uint16_t from = uint16_t(nativePop());
    volatile Ref s = nativePop();
    int32_t at = indexOfChar(s, from, 0);
    // The search runs before any allocation, so the receiver is returned as it is when nothing
    // would change.
    if (from == to || at < 0) {
        nativePush(s);
        return;
    }
    int32_t n = stringCount(s);
    Ref array = newCharArray(n);
    if (!array) {
        throwPre(PRE_OUT_OF_MEMORY);
        return;
    }
    uint16_t* out = arrayElements<uint16_t>(array);
    const uint16_t* in = stringChars(s);
    for (int32_t i = 0; i < n; i++) {
        out[i] = in[i] == from ? to : in[i];
    }
    pushStringOrThrow(newStringSharing(array, 0, n));
}

HM_NATIVE(Java_java_lang_String_trim) {
    Ref s = nativePop();
    int32_t n = stringCount(s);
    const uint16_t* chars = stringChars(s);
    int32_t begin = 0;
    int32_t end = n;
    // Strips every unit up to and including the space, control characters too. The begin < end
    // bound stops an all-blank String at end, leaving an empty range. The saved address holds
    // because the loops allocate nothing.
    while (begin < end && chars[begin] <= ' ') {
        begin++;
    }
    while (end > begin && chars[end - 1] <= ' ') {
        end--;
    }
    substring(s, begin, end);
}

HM_NATIVE(Java_java_lang_String_toString) {} // the receiver is the result

HM_NATIVE(Java_java_lang_String_toCharArray) {
    volatile Ref s = nativePop();
    int32_t n = stringCount(s);
    Ref array = newCharArray(n);
    if (!array) {
        throwPre(PRE_OUT_OF_MEMORY);
        return;
    }
    // The caller gets a new array, so writing to it cannot alter the String.
    std::memcpy(arrayElements<uint16_t>(array), stringChars(s), size_t(n) * 2);
    nativePush(array);
}

HM_NATIVE(Java_java_lang_String_valueOf___3CLjava_lang_String_2) {
    Ref data = nativePop();
    if (!data) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    // Copies instead of sharing, because the program still holds data and may write to it later.
    pushStringOrThrow(newStringCopying(data, 0, int32_t(arrayLength(data))));
}

HM_NATIVE(Java_java_lang_String_valueOf___3CIILjava_lang_String_2) {
    int32_t count = nativePopInt();
    int32_t offset = nativePopInt();
    Ref data = nativePop();
    if (!data) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    // With both values known to be non-negative, subtracting count from the length cannot
    // overflow, while offset + count could.
    if (offset < 0 || count < 0 || offset > int32_t(arrayLength(data)) - count) {
        throwNew("java/lang/StringIndexOutOfBoundsException");
        return;
    }
    pushStringOrThrow(newStringCopying(data, uint32_t(offset), count));
}

HM_NATIVE(Java_java_lang_StringBuffer_length) {
    nativePush(fieldWord(nativePop(), kBufferCount));
}

HM_NATIVE(Java_java_lang_StringBuffer_capacity) {
    nativePush(arrayLength(fieldWord(nativePop(), kBufferValue)));
}

HM_NATIVE(Java_java_lang_StringBuffer_copy) {
    Ref buffer = nativePop();
    volatile Ref keep = buffer;
    // Gives the buffer a private array of the same capacity, where expandBuffer would also enlarge
    // it. Nothing is pushed on success.
    Ref array = newCharArray(int32_t(arrayLength(fieldWord(buffer, kBufferValue))));
    if (!array) {
        throwPre(PRE_OUT_OF_MEMORY);
        return;
    }
    buffer = keep;
    std::memcpy(arrayElements<uint16_t>(array),
                arrayElements<uint16_t>(fieldWord(buffer, kBufferValue)),
                size_t(fieldWord(buffer, kBufferCount)) * 2);
    fieldWord(buffer, kBufferValue) = array;
    fieldWord(buffer, kBufferShared) = 0;
}

HM_NATIVE(Java_java_lang_StringBuffer_expandCapacity) {
    int32_t minimum = nativePopInt();
    // Replaces the array even if the capacity already reaches the minimum, and pushes nothing.
    if (!expandBuffer(nativePop(), minimum)) {
        throwPre(PRE_OUT_OF_MEMORY);
    }
}

HM_NATIVE(Java_java_lang_StringBuffer_getChars) {
    int32_t dstBegin = nativePopInt();
    Ref dst = nativePop();
    int32_t end = nativePopInt();
    int32_t begin = nativePopInt();
    Ref buffer = nativePop();
    copyChars(fieldWord(buffer, kBufferValue), 0, int32_t(fieldWord(buffer, kBufferCount)), begin,
              end, dst, dstBegin);
}

HM_NATIVE(Java_java_lang_StringBuffer_append__Ljava_lang_String_2Ljava_lang_StringBuffer_2) {
    Ref str = nativePop();
    Ref buffer = nativePop();
    // A null argument appends nullString's text. If none has been set, the buffer is returned
    // unchanged.
    if (!str) {
        str = nullString;
    }
    if (!str) {
        nativePush(buffer);
        return;
    }
    appendChars(buffer, stringValue(str), stringOffset(str), stringCount(str));
}

HM_NATIVE(Java_java_lang_StringBuffer_append___3CLjava_lang_StringBuffer_2) {
    Ref chars = nativePop();
    Ref buffer = nativePop();
    if (!chars) {
        throwPre(PRE_NULL_POINTER);
        return;
    }
    appendChars(buffer, chars, 0, int32_t(arrayLength(chars)));
}

HM_NATIVE(Java_java_lang_StringBuffer_toString) {
    Ref buffer = nativePop();
    volatile Ref keep = buffer;
    // The String takes over the buffer's array without a copy; the copy is put off until the next
    // append.
    Ref s = newStringSharing(fieldWord(buffer, kBufferValue), 0,
                             int32_t(fieldWord(buffer, kBufferCount)));
    // Marked only once the String exists, so a failed allocation leaves the buffer free to write
    // in place.
    if (s) {
        fieldWord(keep, kBufferShared) = 1;
    }
    pushStringOrThrow(s);
}

HM_NATIVE(Java_java_lang_StringBuffer_rvkSetNullString) {
    nullString = nativePop();
}
