/*
 * Gives Java code natives for the phone book, the content store, alarms and the device record by
 * passing stack arguments to MH_ services and pushing their answers. A typical native checks a
 * right, turns Java references into plain byte or int buffers, calls the service and pushes an
 * int, a boolean or a new object. The helpers at the top hold the conversions both ways, and
 * valueToField and fieldToValue mirror each other. Multi-record writes convert their whole input
 * before the service is called, so a bad value stores nothing. The last natives do no work and
 * only keep the stack balanced.
 */
#include "platform/absent_natives.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "handset/services/config.h"
#include "handset/services/content_slots.h"
#include "handset/services/ksc5601.h"
#include "handset/services/phonebook.h"
#include "platform/lcdui_natives.h"
#include "platform/messages.h"
#include "platform/nenv.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/heap.h"
#include "vm/loader.h"
#include "vm/program.h"
#include "vm/resolve.h"

using namespace lcdui;

namespace {

// A result of 0 from the rights check means granted. On false the exception is already raised, so
// the native must return without pushing an answer.
bool allowed(uint32_t right) {
    if (MV_programCheckRight(right) == 0) return true;
    throwNew("java/lang/SecurityException");
    return false;
}

// The content-store calls take this index to know which program is asking; -1 means that no
// program is current.
int callerIndex() {
    ProgramRecord* p = currentProgram();
    return p ? programIndex(p) : -1;
}

void pushBool(bool v) {
    nativePush(v ? 1 : 0);
}

// The bit pattern is kept, so -1 travels as 0xFFFFFFFF.
void pushInt(int32_t v) {
    nativePush(uint32_t(v));
}

// A pushed reference; OutOfMemoryError when the allocation that made it failed.
void pushNew(Ref r) {
    // Zero here means a failed allocation. A native that wants to answer null must push 0 itself
    // and not come through here.
    if (!r) {
        throwPreallocated(PRE_OUT_OF_MEMORY);
        return;
    }
    nativePush(r);
}

// Returns 0 when the allocation fails, which pushNew turns into the exception. The values come
// from C++ buffers outside the Java heap.
Ref newIntArray(const int32_t* values, int32_t n) {
    Ref a = rvk_newArray(primitiveArrayClasses[kIntArray], n);
    if (a) std::memcpy(arrayElements<int32_t>(a), values, size_t(n) * 4);
    return a;
}

Ref kscString(const char* bytes, size_t n) {
    return MN_newStringFromKSC5601(bytes, int32_t(n));
}

// A String's first `chars` characters as KS C 5601 bytes, NUL-ended; null for null.
struct KscText {
    // The loop below writes no terminator. The zero fill supplies it, and the cap of 255 bytes
    // keeps the last byte free.
    char bytes[256] = {};
    // Tells a null or non-String reference from an empty String, since both leave bytes empty.
    bool given = false;
    // The limit counts bytes, not characters, and the buffer caps it at 255 whatever the caller
    // asks for.
    KscText(Ref s, int32_t most) {
        const uint16_t* chars;
        int32_t count;
        if (!s || !stringChars(s, &chars, &count)) return;
        given = true;
        int32_t n = 0;
        for (int32_t i = 0; i < count; i++) {
            const uint16_t code = ucs2ToKsc5601Char(chars[i]);
            // A code with its top bit set takes two bytes, any other takes one.
            const int32_t width = code & 0x8000 ? 2 : 1;
            // A character is taken whole or not at all, and the text ends at the first that does
            // not fit. With a limit of 9, five two-byte characters give 8 bytes, because the fifth
            // would reach 10.
            if (n + width > std::min<int32_t>(most, sizeof bytes - 1)) break;
            if (width == 2) bytes[n++] = char(code >> 8);
            bytes[n++] = char(code);
        }
    }
};

// A nonzero result from the loader means failure and becomes null, which isExactly treats as no
// match.
ClassSlot* classNamed(const char* name) {
    ClassSlot* cls = nullptr;
    return rvk_loadClass(&cls, name) ? nullptr : cls;
}

// An instance of a subclass does not match, and neither does a null class or a reference without a
// live body. The callers rely on this before they read the value as an Integer or a String.
bool isExactly(Ref value, ClassSlot* cls) {
    uint32_t* body = liveBody(value);
    return cls && body && headerKind(body[0]) == KIND_INSTANCE &&
           classAt(headerClassIndex(body[0])) == cls;
}

// The elements of an Object[] (or any reference array), or null.
Ref* referenceArray(Ref array, uint32_t* length) {
    uint32_t* body = liveBody(array);
    // The length is left unwritten on this path, so callers must test the pointer before they use
    // it.
    if (!body || headerKind(body[0]) != KIND_REFERENCE_ARRAY) return nullptr;
    *length = body[1];
    // The body is a header word, a length word and then the elements. The pointer leads straight
    // into the Java heap.
    return reinterpret_cast<Ref*>(body + 2);
}

int32_t* intArray(Ref array, uint32_t* length) {
    return reinterpret_cast<int32_t*>(primitiveArray(array, kIntArray, length));
}

// --- phone-book values ----------------------------------------------------------------------

// Field f's value into its bytes of a record: an Integer (type 0, its low bytes), a String
// (type 1, at most size - 1 bytes) or a byte array that holds the field (types 2 to 4).
bool valueToField(Ref value, int32_t f, uint8_t* out) {
    const int32_t size = MH_pimGetFieldSize(f);
    // Clearing first ends a short text with zeros and fills whatever an Integer's four bytes do
    // not cover.
    std::memset(out, 0, size_t(size));
    switch (MH_pimGetFieldType(f)) {
    case kPimInteger: {
        if (!isExactly(value, classNamed("java/lang/Integer"))) return false;
        const int32_t v = intField(value, 0);
        // On a little-endian host the first bytes are the low ones: 0x12345 in a two-byte field is
        // stored as 45 23, and the upper part is lost.
        std::memcpy(out, &v, size_t(std::min(size, 4)));
        return true;
    }
    case kPimText: {
        if (!isExactly(value, vmClassString)) return false;
        // One byte is held back so that the field ends in at least one zero: a field of 10 bytes
        // takes at most 9 bytes of text.
        const KscText text(value, size - 1);
        std::memcpy(out, text.bytes, std::strlen(text.bytes));
        return true;
    }
    default: {
        uint32_t n = 0;
        const uint8_t* bytes = primitiveArray(value, kByteArray, &n);
        // A longer array is accepted and its surplus ignored; a shorter one is refused, not
        // padded.
        if (!bytes || n < uint32_t(size)) return false;
        std::memcpy(out, bytes, size_t(size));
        return true;
    }
    }
}

// A record of Object values (one per field) into bytes; false for a missing or wrong value.
bool objectsToRecord(Ref values, uint8_t* record) {
    uint32_t n = 0;
    Ref* elements = referenceArray(values, &n);
    // Elements beyond the field count are ignored, but each field must have one.
    if (!elements || n < uint32_t(MH_pimGetFieldCount())) return false;
    // The elements are looked up afresh on each pass, because valueToField may load a class and no
    // raw heap pointer should be held across that. On failure the record is left half filled, and
    // the callers discard it.
    for (int32_t f = 0; f < MH_pimGetFieldCount(); f++)
        if (!valueToField(referenceArray(values, &n)[f], f, record + MH_pimFieldOffset(f)))
            return false;
    return true;
}

// The reverse of valueToField. It returns 0 when the class cannot be loaded or an allocation
// fails.
Ref fieldToValue(const uint8_t* bytes, int32_t f) {
    const int32_t size = MH_pimGetFieldSize(f);
    switch (MH_pimGetFieldType(f)) {
    case kPimInteger: {
        ClassSlot* integer = classNamed("java/lang/Integer");
        Ref v = integer ? rvk_newObject(integer) : 0;
        // Starting from zero means that a narrow field is read without its sign: -1 written to a
        // two-byte field comes back as 65535 on a little-endian host.
        int32_t word = 0;
        std::memcpy(&word, bytes, size_t(std::min(size, 4)));
        if (v) setField(v, 0, uint32_t(word));
        return v;
    }
    // The length is bounded by the field size, so a text that fills the field without a zero byte
    // is not read past its end.
    case kPimText:
        return kscString(reinterpret_cast<const char*>(bytes),
                         strnlen(reinterpret_cast<const char*>(bytes), size_t(size)));
    default: {
        Ref a = rvk_newArray(primitiveArrayClasses[kByteArray], size);
        if (a) std::memcpy(arrayElements<uint8_t>(a), bytes, size_t(size));
        return a;
    }
    }
}

// Returns 0 if either the array class or the array itself cannot be had.
Ref objectArray(int32_t n) {
    ClassSlot* arrayClass = nullptr;
    if (arrayClassOf(&arrayClass, vmClassObject)) return 0;
    return rvk_newArray(arrayClass, n);
}

// A number the service does not know is answered with null, not with an exception.
void pushName(int32_t (*get)(int32_t, char*, int32_t), int32_t n) {
    char name[kPimNameBytes];
    if (!get(n, name, sizeof name)) {
        nativePush(0);
        return;
    }
    pushNew(kscString(name, std::strlen(name)));
}

// --- content store ----------------------------------------------------------------------------

void pushFixedName(bool (*get)(int32_t, char*, int32_t), int32_t which) {
    // The getter's result is not used. If it writes nothing, the zeroed buffer gives an empty
    // string, where pushName would answer null.
    char name[32] = {};
    get(which, name, sizeof name);
    pushNew(kscString(name, std::strlen(name)));
}

// Fixes the service's first argument at 0 so that the function has the signature pushFixedName
// expects.
bool modeName(int32_t mode, char* buffer, int32_t size) {
    return MH_cntGetModeName(0, mode, buffer, size);
}

// Adds the calling program's index, so the answer depends on who asks.
bool slotName(int32_t slot, char* buffer, int32_t size) {
    return MH_cntGetSlotName(slot, callerIndex(), buffer, size);
}

} // namespace

// --- phone book ---------------------------------------------------------------------------------

HM_NATIVE(absent_pimOpen) { // ()Z
    // The right is tested before the service is touched. A refused call pushes nothing, as the
    // exception takes the place of the answer.
    if (allowed(kStoreReadRight)) pushBool(MH_pimOpen());
}

HM_NATIVE(absent_pimGroupCount) { // ()I
    if (allowed(kStoreReadRight)) pushInt(MH_pimGetGroupCount());
}

HM_NATIVE(absent_pimGroupName) { // (I)Ljava/lang/String; null outside the groups
    NativeArgs a(1, false);
    if (allowed(kStoreReadRight)) pushName(MH_pimGetGroupName, a.i(0));
}

HM_NATIVE(absent_pimAddGroup) { // (Ljava/lang/String;)I
    NativeArgs a(1, false);
    if (!allowed(kStoreChangeRight)) return;
    // A null name reaches the service as an empty text, since given is not tested here.
    const KscText name(a.ref(0), kPimNameBytes - 1);
    pushInt(MH_pimAddGroup(name.bytes));
}

HM_NATIVE(absent_pimFieldCount) { // ()I
    if (allowed(kStoreReadRight)) pushInt(MH_pimGetFieldCount());
}

HM_NATIVE(absent_pimFieldName) { // (I)Ljava/lang/String;
    NativeArgs a(1, false);
    if (allowed(kStoreReadRight)) pushName(MH_pimGetFieldName, a.i(0));
}

HM_NATIVE(absent_pimFieldType) { // (I)I
    NativeArgs a(1, false);
    if (allowed(kStoreReadRight)) pushInt(MH_pimGetFieldType(a.i(0)));
}

HM_NATIVE(absent_pimFieldSize) { // (I)I
    NativeArgs a(1, false);
    if (allowed(kStoreReadRight)) pushInt(MH_pimGetFieldSize(a.i(0)));
}

HM_NATIVE(absent_pimFieldDefault) { // (I)I: the default, -1 for none
    NativeArgs a(1, false);
    if (!allowed(kStoreReadRight)) return;
    int32_t value = 0;
    // Because -1 stands for no default, Java cannot tell it from a default that is itself -1.
    pushInt(MH_pimGetFieldDefault(&value, a.i(0)) ? value : -1);
}

HM_NATIVE(absent_pimAddField) { // (Ljava/lang/String;II)I (name, size, type)
    NativeArgs a(3, false);
    if (!allowed(kStoreChangeRight)) return;
    const KscText name(a.ref(0), kPimNameBytes - 1);
    // A null name is answered with -1 and the service is not called.
    pushInt(name.given ? MH_pimAddField(name.bytes, a.i(1), a.i(2)) : -1);
}

HM_NATIVE(absent_pimMaxRecords) { // ()I
    // The limit needs no right, while the number of records in use does.
    pushInt(MH_pimGetMaxRecords());
}

HM_NATIVE(absent_pimRecordCount) { // ()I
    if (allowed(kStoreReadRight)) pushInt(MH_pimGetRecordCount());
}

HM_NATIVE(absent_pimListRecords) { // ()[I
    if (!allowed(kStoreReadRight)) return;
    // The buffer has room for a full phone book; the Java array is then made only as long as the
    // number of records found.
    int32_t used[kPimMaxRecords];
    const int32_t n = MH_pimListRecords(used, kPimMaxRecords);
    pushNew(newIntArray(used, n));
}

HM_NATIVE(absent_pimIsReady) { // ()Z
    pushBool(MH_pimIsReady());
}

HM_NATIVE(absent_pimFindFreeRecord) { // (I)I
    NativeArgs a(1, false);
    if (allowed(kStoreReadRight)) pushInt(MH_pimFindFreeRecord(a.i(0)));
}

HM_NATIVE(absent_pimRecordSize) { // ()I
    if (allowed(kStoreReadRight)) pushInt(MH_pimGetRecordSize());
}

HM_NATIVE(absent_pimReadRecord) { // (I)[Ljava/lang/Object; null for a free record
    NativeArgs a(1, false);
    if (!allowed(kStoreReadRight)) return;
    // The extra byte keeps the buffer from being empty even if the record size is 0.
    std::vector<uint8_t> record(size_t(MH_pimGetRecordSize()) + 1);
    if (!MH_pimReadRecord(a.i(0), record.data())) {
        nativePush(0);
        return;
    }
    const int32_t fields = MH_pimGetFieldCount();
    // Volatile makes the compiler keep this reference in memory and read it again on each use,
    // across the allocations in the loop.
    volatile Ref values = objectArray(fields);
    for (int32_t f = 0; values && f < fields; f++) {
        // The value is made before the array's elements are looked up, so the element pointer is
        // never older than the latest allocation.
        Ref v = fieldToValue(record.data() + MH_pimFieldOffset(f), f);
        // One failed value gives up the whole record: the loop ends and pushNew raises
        // OutOfMemoryError.
        if (!v) values = 0;
        uint32_t n = 0;
        if (values) referenceArray(values, &n)[f] = v;
    }
    pushNew(values);
}

HM_NATIVE(absent_pimWriteField) { // (IILjava/lang/Object;)Z (record, field, value)
    NativeArgs a(3, false);
    if (!allowed(kStoreChangeRight)) return;
    const int32_t f = a.i(1);
    // The field must be in range before its size is used for the buffer. The record number is left
    // to the service.
    if (f < 0 || f >= MH_pimGetFieldCount()) {
        pushBool(false);
        return;
    }
    std::vector<uint8_t> bytes(size_t(MH_pimGetFieldSize(f)));
    // The conversion runs first, so a value of the wrong kind answers false and nothing is
    // written.
    pushBool(valueToField(a.ref(2), f, bytes.data()) &&
             MH_pimWriteField(a.i(0), f, bytes.data(), int32_t(bytes.size())));
}

HM_NATIVE(absent_pimAddRecords) { // ([[Ljava/lang/Object;)[I: the indexes, -1 unstored; null
                                  // for a bad value
    NativeArgs a(1, false);
    if (!allowed(kStoreChangeRight)) return;
    uint32_t n = 0;
    // Null and anything that is not a reference array are treated alike.
    if (!referenceArray(a.ref(0), &n)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    // Records beyond the limit are ignored, and the answer then has fewer indexes than the input
    // has records.
    n = std::min<uint32_t>(n, kPimMaxRecords);
    const size_t size = size_t(MH_pimGetRecordSize());
    // Records lie back to back: with a size of 100, record 2 starts at byte 200. The extra byte
    // keeps the buffer from being empty when n is 0.
    std::vector<uint8_t> records(n * size + 1);
    // All records are converted before any is stored, so a bad value in the last one still leaves
    // the phone book unchanged.
    for (uint32_t k = 0; k < n; k++) {
        uint32_t ignored;
        if (!objectsToRecord(referenceArray(a.ref(0), &ignored)[k], records.data() + k * size)) {
            nativePush(0);
            return;
        }
    }
    std::vector<int32_t> indexes(n + 1);
    MH_pimAddRecords(indexes.data(), records.data(), int32_t(n));
    pushNew(newIntArray(indexes.data(), int32_t(n)));
}

HM_NATIVE(absent_pimWriteRecords) { // ([I[[Ljava/lang/Object;)Z; bad indexes become -1
    NativeArgs a(2, false);
    if (!allowed(kStoreChangeRight)) return;
    uint32_t count = 0, n = 0;
    int32_t* javaIndexes = intArray(a.ref(0), &count);
    if (!javaIndexes || !referenceArray(a.ref(1), &n)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    // The shortest of the three decides. With 5 indexes and 3 records, 3 are handled and the last
    // two indexes stay as they were.
    n = std::min({n, count, uint32_t(kPimMaxRecords)});
    const size_t size = size_t(MH_pimGetRecordSize());
    std::vector<uint8_t> records(n * size + 1);
    // A bad value ends the call here, before the phone book or the caller's index array is
    // changed.
    for (uint32_t k = 0; k < n; k++) {
        uint32_t ignored;
        if (!objectsToRecord(referenceArray(a.ref(1), &ignored)[k], records.data() + k * size)) {
            pushBool(false);
            return;
        }
    }
    std::vector<int32_t> indexes(javaIndexes, javaIndexes + n);
    // Keeps the vector from being empty when n is 0; this entry is not copied back.
    indexes.push_back(0);
    MH_pimWriteRecords(indexes.data(), records.data(), int32_t(n));
    // The service may have changed the indexes, so they go back into the caller's array, which is
    // looked up again for the write.
    std::memcpy(intArray(a.ref(0), &count), indexes.data(), n * 4);
    // True says only that the values could be converted. The caller finds records that were not
    // written by looking for -1 in its index array.
    pushBool(true);
}

HM_NATIVE(absent_pimWriteRecordAt) { // (I[Ljava/lang/Object;)Z
    NativeArgs a(2, false);
    if (!allowed(kStoreChangeRight)) return;
    std::vector<uint8_t> record(size_t(MH_pimGetRecordSize()) + 1);
    pushBool(objectsToRecord(a.ref(1), record.data()) &&
             MH_pimWriteRecordAt(a.i(0), record.data()));
}

HM_NATIVE(absent_pimIsPhoneField) { // (I)Z
    NativeArgs a(1, false);
    pushBool(MH_pimIsValidPhoneField(a.i(0)));
}

HM_NATIVE(absent_pimMaxShortcuts) { // ()I
    pushInt(MH_pimGetMaxShortcuts());
}

HM_NATIVE(absent_pimFindFreeShortcut) { // (I)I
    NativeArgs a(1, false);
    if (allowed(kStoreReadRight)) pushInt(MH_pimFindFreeShortcut(a.i(0)));
}

HM_NATIVE(absent_pimSetShortcuts) { // ([I[I[I)I (shortcuts, records, fields): entries handled
    NativeArgs a(3, false);
    if (!allowed(kStoreChangeRight)) return;
    uint32_t n[3] = {};
    const int32_t* arrays[3];
    for (int k = 0; k < 3; k++) {
        arrays[k] = intArray(a.ref(k), &n[k]);
        if (!arrays[k]) {
            throwPreallocated(PRE_NULL_POINTER);
            return;
        }
    }
    // The service works on copies, not on pointers into the Java heap.
    const std::vector<int32_t> s(arrays[0], arrays[0] + n[0]), r(arrays[1], arrays[1] + n[1]),
        f(arrays[2], arrays[2] + n[2]);
    // Entries are matched by position, so the shortest array decides: lengths 4, 4 and 2 give 2
    // entries. With none, the answer is 0 without a call.
    const uint32_t count = std::min({n[0], n[1], n[2]});
    pushInt(count ? MH_pimSetShortcuts(s.data(), r.data(), f.data(), int32_t(count)) : 0);
}

HM_NATIVE(absent_pimListShortcuts) { // ()[I
    if (!allowed(kStoreReadRight)) return;
    int32_t used[kPimMaxShortcuts];
    // The inner call fills the buffer before newIntArray reads it, because arguments are evaluated
    // before the function is entered.
    pushNew(newIntArray(used, MH_pimListShortcuts(used, kPimMaxShortcuts)));
}

HM_NATIVE(absent_pimGetShortcut) { // (I)[I {record, field}, null when unused
    NativeArgs a(1, false);
    if (!allowed(kStoreReadRight)) return;
    int32_t pair[2];
    if (!MH_pimGetShortcut(a.i(0), &pair[0], &pair[1])) {
        nativePush(0);
        return;
    }
    pushNew(newIntArray(pair, 2));
}

HM_NATIVE(absent_pimFindShortcut) { // (II)I
    NativeArgs a(2, false);
    if (allowed(kStoreReadRight)) pushInt(MH_pimFindShortcut(a.i(0), a.i(1)));
}

HM_NATIVE(absent_pimSearch) { // (ILjava/lang/String;Z)[I: record, field of each hit
    NativeArgs a(3, false);
    if (!allowed(kStoreReadRight)) return;
    const KscText text(a.ref(1), 255);
    // Null raises an exception, while an empty String goes on to the service as an empty text.
    if (!text.given) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    // Leaves room for three hits per record on average; the service is told this limit.
    constexpr int32_t kMostHits = kPimMaxRecords * 3;
    std::vector<PimHit> hits(kMostHits);
    const int32_t n = MH_pimSearch(a.i(0), text.bytes, a.i(2), hits.data(), kMostHits);
    // The hits are read as plain ints, so PimHit must remain exactly two 32-bit values, record
    // then field. Three hits give an array of 6.
    pushNew(newIntArray(reinterpret_cast<const int32_t*>(hits.data()), 2 * n));
}

HM_NATIVE(absent_pimDeleteRecord) { // (I)Z
    NativeArgs a(1, false);
    if (allowed(kStoreChangeRight)) pushBool(MH_pimDeleteRecord(a.i(0)));
}

HM_NATIVE(absent_pimDeleteAll) { // ()Z
    if (allowed(kStoreChangeRight)) pushBool(MH_pimDeleteAll());
}

// --- content store ------------------------------------------------------------------------------

HM_NATIVE(absent_cntValue120) { // ()I
    // The queries from here to absent_cntKindCode ask for no right, unlike the natives that read
    // or change a slot.
    pushInt(MH_cntGetValue120());
}

HM_NATIVE(absent_cntValue98) { // ()I
    pushInt(MH_cntGetValue98());
}

HM_NATIVE(absent_cntIsSupported) { // (I)Z
    NativeArgs a(1, false);
    pushBool(MH_cntIsSupported(a.i(0)));
}

HM_NATIVE(absent_cntValue5) { // (I)I
    NativeArgs a(1, false);
    pushInt(MH_cntGetValue5(a.i(0)));
}

HM_NATIVE(absent_cntValue1) { // (I)I
    NativeArgs a(1, false);
    pushInt(MH_cntGetValue1(a.i(0)));
}

HM_NATIVE(absent_cntModeName) { // (I)Ljava/lang/String;
    NativeArgs a(1, false);
    pushFixedName(modeName, a.i(0));
}

HM_NATIVE(absent_cntServiceName) { // (I)Ljava/lang/String;
    NativeArgs a(1, false);
    pushFixedName(MH_cntGetServiceName, a.i(0));
}

HM_NATIVE(absent_cntModeCount) { // ()I
    pushInt(MH_cntGetModeCount());
}

HM_NATIVE(absent_cntMapKind) { // (I)I
    NativeArgs a(1, false);
    pushInt(MH_cntMapKind(a.i(0)));
}

HM_NATIVE(absent_cntKindCode) { // (I)I
    NativeArgs a(1, false);
    pushInt(MH_cntGetKindCode(a.i(0)));
}

HM_NATIVE(absent_cntSlotName) { // (I)Ljava/lang/String; null for an empty slot
    NativeArgs a(1, false);
    if (!allowed(kStoreReadRight)) return;
    // One byte more than the longest name, for the terminator. absent_cntStore cuts names to the
    // same limit.
    char name[kContentNameChars + 1] = {};
    if (!slotName(a.i(0), name, sizeof name)) {
        nativePush(0);
        return;
    }
    pushNew(kscString(name, std::strlen(name)));
}

HM_NATIVE(absent_cntMaxSize) { // (II)I
    NativeArgs a(2, false);
    pushInt(MH_cntGetMaxSize(a.i(0), a.i(1)));
}

HM_NATIVE(absent_cntStore) { // (ILjava/lang/String;[B)I (slot, name, data)
    NativeArgs a(3, false);
    if (!allowed(kStoreChangeRight)) return;
    // A null name is passed on as an empty one.
    const KscText name(a.ref(1), kContentNameChars);
    uint32_t n = 0;
    // The service gets a pointer straight into the Java array, so it is taken only after the name
    // has been converted.
    const uint8_t* data = primitiveArray(a.ref(2), kByteArray, &n);
    if (!data) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    pushInt(MH_cntStore(a.i(0), callerIndex(), name.bytes, data, int32_t(n)));
}

HM_NATIVE(absent_cntClear) { // (I)Z
    NativeArgs a(1, false);
    if (allowed(kStoreChangeRight)) pushBool(MH_cntClear(a.i(0), callerIndex()));
}

HM_NATIVE(absent_cntRead) { // (I)[B: a new array of the slot's bytes
    NativeArgs a(1, false);
    if (!allowed(kStoreReadRight)) return;
    const int32_t slot = a.i(0);
    // The size is asked first so that the new array fits the contents exactly and the read can be
    // bounded by it.
    const int32_t size = MH_cntGetSize(slot, callerIndex());
    Ref bytes = rvk_newArray(primitiveArrayClasses[kByteArray], size);
    // A failed allocation skips the read, and pushNew then raises the exception.
    if (bytes) MH_cntRead(slot, callerIndex(), size, arrayElements<uint8_t>(bytes));
    pushNew(bytes);
}

HM_NATIVE(absent_cntSetFlag) { // (III)I (slot, slot again, word)
    NativeArgs a(3, false);
    // The caller's index goes in as the second argument, between the two slot numbers.
    if (allowed(kStoreChangeRight))
        pushInt(MH_cntSetFlag(a.i(0), callerIndex(), a.i(1), a.i(2)));
}

HM_NATIVE(absent_cntGetFlag) { // (I)I: the flag's word, -1 when clear
    NativeArgs a(1, false);
    if (!allowed(kStoreReadRight)) return;
    int32_t out = 0;
    // Here 0 from the service means success, unlike the services that answer true. A stored word
    // of -1 looks the same as a clear flag.
    pushInt(MH_cntGetFlag(a.i(0), callerIndex(), &out) == 0 ? out : -1);
}

HM_NATIVE(absent_cntIsReady) { // (II)Z
    NativeArgs a(2, false);
    pushBool(MH_cntIsReady(a.i(0), a.i(1)));
}

HM_NATIVE(absent_cntNotify) { // ()V
    MH_cntNotify();
}

// --- alarms, the device-management record, the vocoder ----------------------------------------

HM_NATIVE(absent_alarmSet) { // (Ljava/lang/String;Ljava/lang/String;I)Z (name, text, minutes)
    NativeArgs a(3, false);
    // The limits are in bytes, so a name holds 9 single-byte characters or 4 two-byte ones. Null
    // strings become empty texts.
    const KscText name(a.ref(0), 9), text(a.ref(1), 31);
    // The service answers 0 for success, which Java sees as true.
    pushBool(MH_sysSetAlarm(name.bytes, text.bytes, a.i(2)) == 0);
}

HM_NATIVE(absent_alarmCancel) { // (Ljava/lang/String;Ljava/lang/String;)V
    NativeArgs a(2, false);
    // The limits must equal those in absent_alarmSet, so that a name or text that was cut there is
    // cut to the same bytes here.
    const KscText name(a.ref(0), 9), text(a.ref(1), 31);
    MH_sysCancelAlarm(name.bytes, text.bytes);
}

// (Ljava/lang/Object;)I: an object whose first fields are byte[] model, byte[] serial and
// eleven ints gets the record; the service's result. Other objects get nothing.
HM_NATIVE(absent_dmInfo) {
    NativeArgs a(1, false);
    // Zeroed, so fields the service leaves unwritten are copied out as zeros.
    DmInfo record{};
    const int32_t r = MH_sysGetDMInfo(&record);
    const Ref target = a.ref(0);
    ClassSlot* cls = liveBody(target) && headerKind(headerOf(target)) == KIND_INSTANCE
                         ? classAt(headerClassIndex(headerOf(target)))
                         : nullptr;
    // Finds the key of the instance field at a byte offset, searching the class and then its
    // superclasses. The empty string for no field fails both type tests below.
    auto keyAt = [cls](uint32_t offset) -> const char* {
        for (ClassSlot* c = cls; c; c = c->info->super)
            for (uint16_t i = 0; i < c->info->fieldCount; i++) {
                const FieldRecord* f = c->info->fields[i];
                // Static fields are skipped, since their offsets do not refer to places in the
                // object.
                if (!(f->accessFlags & ACC_STATIC) && f->offset == offset) return f->key;
            }
        return "";
    };
    // Thirteen words make 52 bytes: two array references and eleven ints. The shape is settled
    // before the first write, so an unsuitable object is left unchanged.
    bool shaped = cls && objectHolds(target, 13 * 4);
    // Only the start of each key is compared, which gives the type: byte arrays at offsets 0 and
    // 4, ints at 8 to 48. Field names do not matter.
    for (uint32_t k = 0; shaped && k < 13; k++)
        shaped = std::strncmp(keyAt(4 * k), k < 2 ? "[B+" : "I+", k < 2 ? 3 : 2) == 0;
    if (shaped) {
        uint32_t n = 0;
        // A null array is skipped. The shorter of array and record sets the length, so the tail of
        // a longer array keeps its old contents.
        if (uint8_t* model = primitiveArray(refField(target, 0), kByteArray, &n))
            std::memcpy(model, record.model, std::min<size_t>(n, sizeof record.model));
        if (uint8_t* serial = primitiveArray(refField(target, 4), kByteArray, &n))
            std::memcpy(serial, record.serial, std::min<size_t>(n, sizeof record.serial));
        // The ints follow the two references: value 0 goes to offset 8 and value 10 to offset 48,
        // the last word of the 52 bytes.
        for (uint32_t k = 0; k < 11; k++) setField(target, 8 + 4 * k, uint32_t(record.values[k]));
    }
    // The service's result is pushed even when the object was unsuitable and got nothing.
    pushInt(r);
}

HM_NATIVE(absent_vocoder) { // ()I
    // Checks the right itself and not through allowed(), because this exception carries a message.
    if (MV_programCheckRight(kVocoderRight) != 0) {
        throwWithText("java/lang/SecurityException", "VOCODER에 대한 접근권한이 없습니다.");
        return;
    }
    pushInt(0);
}

// --- inert: k int arguments popped, 0 or nothing answered -------------------------------------

#define HM_INERT(k)                                                                            \
    HM_NATIVE(absent_inertInt##k) {                                                            \
        vmSp += k;                                                                             \
        pushInt(0);                                                                            \
    }                                                                                          \
    HM_NATIVE(absent_inertVoid##k) {                                                           \
        vmSp += k;                                                                             \
    }
// Each use defines an int and a void native for one argument count. The stack grows downwards, so
// adding k to vmSp drops k words: HM_INERT(2) removes two, and its int form then pushes one. The
// count must match the Java method's argument words, or the stack is left out of step.
HM_INERT(0)
HM_INERT(1)
HM_INERT(2)
HM_INERT(3)
HM_INERT(4)
HM_INERT(5)
HM_INERT(6)
#undef HM_INERT
