/*
 * Turns the bytes of a class file into the records that the VM runs from, and owns the zeroed
 * memory those records live in. parseClassFile makes one Parser, whose methods read forwards
 * through the file in the file's own order. The constant pool comes first because the later parts
 * name things by pool index. A failure is sticky: the first one fills errorText and clears ok,
 * after which the readers give 0 and do not advance. Memory taken on the way is not given back on
 * failure; it stays until classStoreReset frees all of it.
 */
#include "vm/class_parser.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "vm/bytecode.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/fatal.h"
#include "vm/interned_names.h"
#include "vm/java_string.h"
#include "vm/vmlog.h"

bool classFileQuiet = false;

namespace {
// Never destroyed, so the blocks stay reachable until the process ends.
std::vector<void*>& classBlocks = *new std::vector<void*>;
char errorText[256];

constexpr const char* kFormatError = "java/lang/VirtualMachineError";

// Gives the index just past the field descriptor that starts at i, or 0 if there is none. 0 cannot
// be a real end, because a descriptor takes at least one character. For "[[I" the loop passes two
// brackets and the result is 3.
uint32_t fieldDescriptorEnd(const char* t, uint32_t length, uint32_t i) {
    uint32_t dims = 0;
    while (i < length && t[i] == '[') {
        i++;
        if (++dims > 255) {
            return 0;
        }
    }
    if (i >= length) {
        return 0;
    }
    switch (t[i]) {
    case 'B':
    case 'C':
    case 'D':
    case 'F':
    case 'I':
    case 'J':
    case 'S':
    case 'Z': return i + 1;
    case 'L': {
        uint32_t start = ++i;
        while (i < length && t[i] != ';') {
            char c = t[i];
            // A slash may not come first or follow another slash. '+' is refused because it
            // separates descriptor and name in the interned keys, and constantPool() splits a key
            // at its first '+'.
            if (c == '.' || c == '[' || c == '+' || (c == '/' && (i == start || t[i - 1] == '/'))) {
                return 0;
            }
            i++;
        }
        if (i >= length || i == start || t[i - 1] == '/') {
            return 0;
        }
        return i + 1;
    }
    default: return 0;
    }
}
} // namespace

void* classAlloc(uint64_t bytes) {
    // A request for 0 bytes takes one, since calloc may answer null for size 0 and that would look
    // like running out of memory. The parser relies on the zero fill for the members it does not
    // set.
    void* p = std::calloc(1, bytes ? size_t(bytes) : 1);
    if (!p) {
        rvk_fatal(FATAL_OUT_OF_MEMORY);
    }
    classBlocks.push_back(p);
    return p;
}

// Every pointer got from classAlloc is dead after this, so rvk_classInit calls it first and then
// rebuilds the class table and the core class pointers.
void classStoreReset() {
    for (void* p : classBlocks) {
        std::free(p);
    }
    classBlocks.clear();
    classBlocks.shrink_to_fit();
}

const char* classFileError() {
    return errorText;
}

bool isFieldDescriptor(const char* t, uint32_t length) {
    return length > 0 && fieldDescriptorEnd(t, length, 0) == length;
}

bool isMethodDescriptor(const char* t, uint32_t length) {
    // The shortest form is "()V". In "(I[B)V" i goes 1, 2, 4, stops at the ')' and moves to 5,
    // where V is the last character. V passes only as the return type, as fieldDescriptorEnd does
    // not accept it.
    if (length < 3 || t[0] != '(') {
        return false;
    }
    uint32_t i = 1;
    while (i < length && t[i] != ')') {
        i = fieldDescriptorEnd(t, length, i);
        if (i == 0) {
            return false;
        }
    }
    if (i >= length) {
        return false;
    }
    i++;
    if (i + 1 == length && t[i] == 'V') {
        return true;
    }
    return i < length && fieldDescriptorEnd(t, length, i) == length;
}

namespace {

// A cursor over borrowed file bytes, plus the records being filled. pos never exceeds length,
// since it is moved only after need() has agreed.
struct Parser {
    const uint8_t* data;
    uint32_t length;
    uint32_t pos = 0;
    bool ok = true;
    ClassSlot* cls;
    ClassInfo* info;
    ConstantPool* pool = nullptr;

    // Keeps the first reason, so a caller may add a more general one without hiding it: a Class
    // entry with a bad index reports the Utf8 error, not "bad class name".
    bool fail(const char* why) {
        if (ok) {
            std::snprintf(errorText, sizeof errorText, "%s", why);
        }
        ok = false;
        return false;
    }
    // The sum is made in 64 bits so that a length from the file, such as 0xFFFFFFFF, cannot wrap
    // round and pass. Once ok is false, this refuses every request.
    bool need(uint64_t n) {
        return (ok && uint64_t(pos) + n <= length) || fail("truncated class file");
    }
    uint8_t u1() { return need(1) ? data[pos++] : 0; }
    uint16_t u2() {
        if (!need(2)) {
            return 0;
        }
        uint16_t v = readU16(data + pos);
        pos += 2;
        return v;
    }
    uint32_t u4() {
        if (!need(4)) {
            return 0;
        }
        uint32_t v = uint32_t(readS32(data + pos));
        pos += 4;
        return v;
    }

    // Answers 0, which is no constant's tag, for index 0, for an index past the end and for the
    // second slot of a long or double. Comparing the result with a CP_ value therefore checks the
    // index too. The resolved bit is masked off.
    uint8_t tag(uint32_t i) const { return i > 0 && i < pool->count ? pool->tags[i] & 0x7F : 0; }

    const uint8_t* utf8(uint32_t i) {
        if (tag(i) != CP_UTF8) {
            fail("constant-pool index is not a Utf8 constant");
            return nullptr;
        }
        return pool->entries[i].utf8;
    }
    static const char* utf8Text(const uint8_t* c) { return reinterpret_cast<const char*>(c + 2); }
    static uint32_t utf8Len(const uint8_t* c) { return readU16(c); }

    // An index that is not a Utf8 constant fails the whole parse, not just the comparison.
    bool utf8Equals(uint32_t i, const char* text) {
        const uint8_t* c = utf8(i);
        return c && utf8Len(c) == std::strlen(text) &&
               std::memcmp(utf8Text(c), text, utf8Len(c)) == 0;
    }

    bool validClassName(const uint8_t* c) {
        const char* t = utf8Text(c);
        uint32_t n = utf8Len(c);
        if (n == 0) {
            return false;
        }
        if (t[0] == '[') {
            return isFieldDescriptor(t, n);
        }
        for (uint32_t i = 0; i < n; i++) {
            char ch = t[i];
            if (ch == '.' || ch == ';' || ch == '[' || ch == '+' ||
                (ch == '/' && (i == 0 || i + 1 == n || t[i - 1] == '/'))) {
                return false;
            }
        }
        return true;
    }

    bool validMemberName(const uint8_t* c) {
        uint32_t n = utf8Len(c);
        const char* t = utf8Text(c);
        if (n == 0) {
            return false;
        }
        for (uint32_t i = 0; i < n; i++) {
            if (t[i] == '.' || t[i] == ';' || t[i] == '[' || t[i] == '/' || t[i] == '+') {
                return false;
            }
        }
        if (t[0] == '<') {
            return (n == 6 && std::memcmp(t, "<init>", 6) == 0) ||
                   (n == 8 && std::memcmp(t, "<clinit>", 8) == 0);
        }
        return true;
    }

    // Works in three passes because entries may refer to later ones. The first reads raw values
    // and indexes, the second makes names, strings and keys, and the third checks member
    // references against those keys. CpEntry is a union, so the second pass overwrites the indexes
    // that the first one stored.
    bool constantPool() {
        uint32_t n = u2();
        if (!ok) {
            return false;
        }
        // The count includes slot 0, which holds no constant, so a pool without constants has
        // count 1.
        if (n == 0) {
            return fail("empty constant pool");
        }
        pool = static_cast<ConstantPool*>(classAlloc(sizeof(ConstantPool)));
        pool->count = n;
        pool->tags = static_cast<uint8_t*>(classAlloc(n));
        pool->entries = static_cast<CpEntry*>(classAlloc(uint64_t(n) * sizeof(CpEntry)));
        info->cpCount = uint16_t(n);
        info->constantPool = pool;
        for (uint32_t i = 1; i < n; i++) {
            uint8_t t = u1();
            if (!ok) {
                return false;
            }
            pool->tags[i] = t;
            CpEntry& e = pool->entries[i];
            switch (t) {
            case CP_UTF8: {
                uint16_t len = u2();
                if (!need(len)) {
                    return false;
                }
                // Names and keys are later handled as C strings, which a zero byte would cut
                // short. Class files write U+0000 as two non-zero bytes, so valid text has none.
                if (std::memchr(data + pos, 0, len)) {
                    return fail("Utf8 constant holds a zero byte");
                }
                e.utf8 = data + pos - 2;
                pos += len;
                break;
            }
            case CP_INTEGER:
            case CP_FLOAT: e.value = u4(); break;
            case CP_LONG:
            case CP_DOUBLE:
                // These constants take two slots. With n = 5 the last slot is 4, so a long may
                // start at 3 but not at 4.
                if (i + 1 >= n) {
                    return fail("long or double constant at the end of the pool");
                }
                e.value = u4();
                pool->entries[++i].value = u4();
                break;
            case CP_CLASS:
            case CP_STRING: e.refIndexes = u2(); break;
            case CP_FIELDREF:
            case CP_METHODREF:
            case CP_INTERFACE_METHODREF:
            case CP_NAME_AND_TYPE: {
                // The class index is read in a statement of its own, because C++ does not fix
                // which operand of | is evaluated first. Class 2 with NameAndType 5 gives
                // 0x00020005.
                uint32_t a = u2();
                e.refIndexes = a << 16 | u2();
                break;
            }
            default:
                std::snprintf(errorText, sizeof errorText, "unsupported constant-pool tag %u", t);
                ok = false;
                return false;
            }
        }
        // Second pass: names, keys and strings, then the member references that use them.
        for (uint32_t i = 1; i < n && ok; i++) {
            CpEntry& e = pool->entries[i];
            switch (pool->tags[i]) {
            case CP_LONG:
            case CP_DOUBLE: i++; break;
            case CP_CLASS: {
                const uint8_t* c = utf8(e.refIndexes);
                if (!c || !validClassName(c)) {
                    return fail("bad class name in the constant pool");
                }
                e.name = internUtf8Name(c);
                break;
            }
            case CP_STRING: {
                const uint8_t* c = utf8(e.refIndexes);
                if (!c) {
                    return false;
                }
                e.string = newPermanentString(c);
                pool->tags[i] |= kCpResolved;
                break;
            }
            case CP_NAME_AND_TYPE: {
                const uint8_t* name = utf8(e.refIndexes >> 16);
                const uint8_t* desc = utf8(e.refIndexes & 0xFFFF);
                if (!name || !desc || !validMemberName(name)) {
                    return fail("bad name in a NameAndType constant");
                }
                // The constant itself does not say whether it names a field or a method, so either
                // kind passes here; the third pass matches it with the reference's tag.
                if (!isFieldDescriptor(utf8Text(desc), utf8Len(desc)) &&
                    !isMethodDescriptor(utf8Text(desc), utf8Len(desc))) {
                    return fail("bad descriptor in a NameAndType constant");
                }
                e.name = internKeyUtf8(desc, name);
                break;
            }
            default: break;
            }
        }
        for (uint32_t i = 1; i < n && ok; i++) {
            uint8_t t = pool->tags[i];
            if (t == CP_LONG || t == CP_DOUBLE) {
                i++;
                continue;
            }
            if (t != CP_FIELDREF && t != CP_METHODREF && t != CP_INTERFACE_METHODREF) {
                continue;
            }
            uint32_t c = pool->entries[i].refIndexes >> 16,
                     nat = pool->entries[i].refIndexes & 0xFFFF;
            if (tag(c) != CP_CLASS || tag(nat) != CP_NAME_AND_TYPE) {
                return fail("member reference with a bad class or NameAndType index");
            }
            // Keys look like "(I)V+<init>". A descriptor holds no '+', so the first one is the
            // separator: plus[1] starts the name and plus[-1] ends the descriptor, which is 'V'
            // for a method returning void.
            const char* key = pool->entries[nat].name;
            const char* plus = std::strchr(key, '+');
            bool method = key[0] == '(';
            if (method != (t != CP_FIELDREF)) {
                return fail("member reference with a descriptor of the wrong kind");
            }
            if (!method && plus[1] == '<') {
                return fail("field reference named like an initialiser");
            }
            if (method && plus[1] == '<' && std::strncmp(plus + 1, "<init>", 6) == 0 &&
                plus[-1] != 'V') {
                return fail("constructor that does not return void");
            }
        }
        return ok;
    }

    bool skipAttributes() {
        uint32_t count = u2();
        for (uint32_t a = 0; a < count && ok; a++) {
            u2();
            uint32_t len = u4();
            if (need(len)) {
                pos += len;
            }
        }
        return ok;
    }

    // instanceWords is the running count of this class's own instance words, which parse() later
    // turns into instanceSize.
    bool fields(uint32_t& instanceWords) {
        uint32_t count = u2();
        if (!ok) {
            return false;
        }
        info->fieldCount = uint16_t(count);
        info->fields = static_cast<FieldRecord**>(classAlloc(uint64_t(count) * sizeof(void*)));
        auto* records =
            static_cast<FieldRecord*>(classAlloc(uint64_t(count) * sizeof(FieldRecord)));
        for (uint32_t f = 0; f < count && ok; f++) {
            FieldRecord* fr = &records[f];
            info->fields[f] = fr;
            fr->cls = cls;
            fr->accessFlags = u2();
            const uint8_t* name = utf8(u2());
            const uint8_t* desc = utf8(u2());
            if (!ok) {
                return false;
            }
            if (!validMemberName(name) || utf8Text(name)[0] == '<' ||
                !isFieldDescriptor(utf8Text(desc), utf8Len(desc))) {
                return fail("bad field name or descriptor");
            }
            fr->key = internKeyUtf8(desc, name);
            char kind = utf8Text(desc)[0];
            bool wide = kind == 'J' || kind == 'D';
            bool isStatic = (fr->accessFlags & ACC_STATIC) != 0;
            if (isStatic) {
                fr->address = static_cast<Slot*>(classAlloc(wide ? 8 : 4));
            } else {
                // Offsets are in bytes and wide fields get no padding: an int, a long and an int
                // land at 0, 4 and 12, and leave instanceWords at 4.
                fr->offset = instanceWords * 4;
                instanceWords += wide ? 2 : 1;
                if (instanceWords > 0x3FFFFFF) {
                    return fail("too many instance fields");
                }
            }
            uint32_t attributes = u2();
            for (uint32_t a = 0; a < attributes && ok; a++) {
                uint32_t nameIndex = u2();
                uint32_t len = u4();
                if (!need(len)) {
                    return false;
                }
                // On instance fields the attribute is skipped unread. constantValue gets the index
                // without pos moving, so the step over len below serves both cases.
                if (isStatic && utf8Equals(nameIndex, "ConstantValue")) {
                    if (len != 2) {
                        return fail("bad ConstantValue attribute");
                    }
                    if (!constantValue(fr, kind, desc, readU16(data + pos))) {
                        return false;
                    }
                }
                pos += len;
            }
        }
        return ok;
    }

    // Stores the constant at parse time, before any code of the class can run. The first character
    // of the descriptor decides which tag is allowed; an array field matches none, and an object
    // field must be exactly a String.
    bool constantValue(FieldRecord* fr, char kind, const uint8_t* desc, uint32_t index) {
        uint8_t t = tag(index);
        bool match = false;
        switch (kind) {
        case 'I':
        case 'S':
        case 'C':
        case 'B':
        case 'Z': match = t == CP_INTEGER; break;
        case 'F': match = t == CP_FLOAT; break;
        case 'J': match = t == CP_LONG; break;
        case 'D': match = t == CP_DOUBLE; break;
        case 'L':
            match = t == CP_STRING && utf8Len(desc) == 18 &&
                    std::memcmp(utf8Text(desc), "Ljava/lang/String;", 18) == 0;
            break;
        default: break;
        }
        if (!match) {
            return fail("ConstantValue of the wrong type");
        }
        if (t == CP_LONG || t == CP_DOUBLE) {
            // The pool has the high word first, so the halves swap: 0x0000000100000002 is 1, 2 in
            // the pool and becomes 2, 1 here.
            fr->address[0] = pool->entries[index + 1].value; // low word first
            fr->address[1] = pool->entries[index].value;
        } else if (t == CP_STRING) {
            fr->address[0] = pool->entries[index].string;
        } else {
            fr->address[0] = pool->entries[index].value;
        }
        return true;
    }

    // The caller has checked that the attribute fits in the file and has set argBytes. Reads in
    // here are checked against the end of the file, not of the attribute, which is why pos must
    // equal end once everything has been read.
    bool code(MethodRecord* m, uint32_t attributeLength) {
        uint32_t end = pos + attributeLength;
        uint32_t maxStack = u2(), maxLocals = u2(), codeLength = u4();
        if (!ok) {
            return false;
        }
        if (codeLength == 0 || codeLength > 65535) {
            return fail("code length out of range");
        }
        if (!need(codeLength)) {
            return false;
        }
        // The arguments occupy the first locals. argBytes is in bytes and maxLocals still in words
        // here, so 16 argument bytes need at least 4 locals.
        if (m->argBytes / 4 > maxLocals) {
            return fail("arguments do not fit the locals");
        }
        m->maxStack = maxStack * 4;
        m->maxLocals = maxLocals * 4;
        m->codeLength = codeLength;
        // The file bytes do not outlive the parse, so the code is copied; the handler addresses
        // set at the end point into this copy.
        m->code = static_cast<uint8_t*>(classAlloc(codeLength));
        std::memcpy(m->code, data + pos, codeLength);
        pos += codeLength;
        uint32_t handlerCount = u2();
        // Each handler is four 16-bit values. Checking them together means the loop cannot run out
        // of bytes, and a false count is refused before memory is taken for it.
        if (!need(uint64_t(handlerCount) * 8)) {
            return false;
        }
        std::vector<CodeHandler> handlers(handlerCount);
        m->exceptionCount = handlerCount;
        m->exceptionTable =
            static_cast<ExceptionEntry**>(classAlloc(uint64_t(handlerCount) * sizeof(void*)));
        auto* entries = static_cast<ExceptionEntry*>(
            classAlloc(uint64_t(handlerCount) * sizeof(ExceptionEntry)));
        for (uint32_t h = 0; h < handlerCount; h++) {
            CodeHandler& ch = handlers[h];
            ch.start = u2();
            ch.end = u2();
            ch.handler = u2();
            uint32_t catchType = u2();
            if (catchType != 0 && tag(catchType) != CP_CLASS) {
                return fail("exception handler with a bad catch type");
            }
            ExceptionEntry* e = &entries[h];
            m->exceptionTable[h] = e;
            e->catchType = catchType;
        }
        skipAttributes();
        if (!ok) {
            return false;
        }
        if (pos != end) {
            return fail("Code attribute length does not match its contents");
        }
        std::vector<uint32_t> returnPoints;
        // The handlers still hold offsets from the file here. They become addresses only after
        // checkCode has accepted the method. maxStack and maxLocals are passed in words, not in
        // the bytes stored in the record.
        if (const char* why = checkCode(m->code, codeLength, maxStack, maxLocals, pool,
                                        handlers.data(), handlerCount, &returnPoints)) {
            return fail(why);
        }
        if (!returnPoints.empty()) {
            // The table starts with its own length: points 10 and 24 are stored as 2, 10, 24.
            auto* table =
                static_cast<uint32_t*>(classAlloc((uint64_t(returnPoints.size()) + 1) * 4));
            table[0] = uint32_t(returnPoints.size());
            std::copy(returnPoints.begin(), returnPoints.end(), table + 1);
            m->returnPoints = table;
        }
        pairInstructions(m->code, codeLength);
        // One quick field site for each getfield and putfield, taken at its first execution.
        uint32_t fieldInstructions = 0;
        // Stepping by instruction length keeps operand bytes that happen to equal these opcodes
        // out of the count. fieldSiteCount stays 0, as no site has been taken yet.
        for (uint32_t pc = 0; pc < codeLength; pc += instructionLength(m->code, codeLength, pc)) {
            fieldInstructions += m->code[pc] == OP_GETFIELD || m->code[pc] == OP_PUTFIELD;
        }
        if (fieldInstructions) {
            m->fieldSites = static_cast<FieldSite*>(
                classAlloc(uint64_t(fieldInstructions) * sizeof(FieldSite)));
            m->siteFields = static_cast<FieldRecord**>(
                classAlloc(uint64_t(fieldInstructions) * sizeof(FieldRecord*)));
        }
        for (uint32_t h = 0; h < handlerCount; h++) {
            entries[h].start = m->code + handlers[h].start;
            entries[h].end = m->code + handlers[h].end;
            entries[h].handler = m->code + handlers[h].handler;
        }
        return true;
    }

    bool methods() {
        uint32_t count = u2();
        if (!ok) {
            return false;
        }
        info->methodCount = uint16_t(count);
        info->methods = static_cast<MethodRecord**>(classAlloc(uint64_t(count) * sizeof(void*)));
        auto* records =
            static_cast<MethodRecord*>(classAlloc(uint64_t(count) * sizeof(MethodRecord)));
        for (uint32_t i = 0; i < count && ok; i++) {
            MethodRecord* m = &records[i];
            info->methods[i] = m;
            m->cls = cls;
            m->accessFlags = u2();
            const uint8_t* name = utf8(u2());
            const uint8_t* desc = utf8(u2());
            if (!ok) {
                return false;
            }
            if (!validMemberName(name) || !isMethodDescriptor(utf8Text(desc), utf8Len(desc))) {
                return fail("bad method name or descriptor");
            }
            m->key = internKeyUtf8(desc, name);
            // The receiver of an instance method takes one word: "(I)V" gives 2 words and 8 bytes,
            // or 4 bytes if static. argBytes must be set before code() compares it with the
            // locals.
            uint32_t words = countArgWords(m->key) + ((m->accessFlags & ACC_STATIC) ? 0 : 1);
            if (words > 255) {
                return fail("method with more than 255 argument words");
            }
            m->argBytes = words * 4;
            bool hasCode = false;
            uint32_t attributes = u2();
            for (uint32_t a = 0; a < attributes && ok; a++) {
                uint32_t nameIndex = u2();
                uint32_t len = u4();
                if (!need(len)) {
                    return false;
                }
                if (utf8Equals(nameIndex, "Code")) {
                    if (hasCode) {
                        return fail("method with two Code attributes");
                    }
                    hasCode = true;
                    // code() moves pos over the attribute itself, so only the other branch adds
                    // len.
                    if (!code(m, len)) {
                        return false;
                    }
                } else {
                    pos += len;
                }
            }
            bool bodiless = (m->accessFlags & (ACC_NATIVE | ACC_ABSTRACT)) != 0;
            // The two must differ: a body is required exactly when the method is neither native
            // nor abstract.
            if (hasCode == bodiless) {
                return fail(bodiless ? "native or abstract method with code"
                                     : "method without code");
            }
        }
        return ok;
    }

    const char* parse(const char* expectedName) {
        if (u4() != 0xCAFEBABE) {
            fail("not a class file (bad magic)");
            return kFormatError;
        }
        u4(); // versions are not checked
        if (!constantPool()) {
            return kFormatError;
        }
        info->accessFlags = u2();
        uint32_t thisIndex = u2(), superIndex = u2();
        if (!ok) {
            return kFormatError;
        }
        // validClassName has refused empty names, so name[0] can be read. A '[' would name an
        // array class, which does not come from a class file.
        if (tag(thisIndex) != CP_CLASS || pool->entries[thisIndex].name[0] == '[') {
            fail("bad this_class");
            return kFormatError;
        }
        info->name = pool->entries[thisIndex].name;
        if (expectedName && std::strcmp(expectedName, info->name) != 0) {
            std::snprintf(errorText, sizeof errorText, "class file holds %.100s, not %.100s",
                          info->name, expectedName);
            return kFormatError;
        }
        info->package = internPackage(info->name);
        if (superIndex == 0) {
            if (std::strcmp(info->name, "java/lang/Object") != 0) {
                fail("class without a superclass");
                return kFormatError;
            }
        } else if (tag(superIndex) != CP_CLASS || pool->entries[superIndex].name[0] == '[') {
            fail("bad super_class");
            return kFormatError;
        } else {
            info->superName = pool->entries[superIndex].name;
        }
        uint32_t interfaces = u2();
        // Checked as a whole so that the loop cannot run out of bytes. Only names are stored; the
        // cls pointers stay null until the interfaces are loaded.
        if (!need(uint64_t(interfaces) * 2)) {
            return kFormatError;
        }
        info->interfaceCount = uint16_t(interfaces);
        info->interfaces =
            static_cast<InterfaceRef*>(classAlloc(uint64_t(interfaces) * sizeof(InterfaceRef)));
        for (uint32_t i = 0; i < interfaces; i++) {
            uint32_t index = u2();
            if (tag(index) != CP_CLASS || pool->entries[index].name[0] == '[') {
                fail("bad interface index");
                return kFormatError;
            }
            info->interfaces[i].name = pool->entries[index].name;
        }
        uint32_t instanceWords = 0;
        if (!fields(instanceWords) || !methods() || !skipAttributes()) {
            return kFormatError;
        }
        if (pos != length) {
            fail("extra bytes after the class file");
            return kFormatError;
        }
        info->instanceSize = instanceWords * 4;
        // The Utf8 entries point into the file bytes, which go away after parsing.
        for (uint32_t i = 1; i < pool->count; i++) {
            if (pool->tags[i] == CP_UTF8) {
                pool->entries[i].utf8 = nullptr;
            }
        }
        return nullptr;
    }
};

} // namespace

// cls->info must already point to a zeroed record. After a refusal that record may be partly
// filled, so go by the result and not by its contents.
const char* parseClassFile(ClassSlot* cls, const uint8_t* bytes, uint32_t length,
                           const char* expectedName) {
    errorText[0] = 0;
    Parser p{bytes, length, 0, true, cls, cls->info};
    const char* error = p.parse(expectedName);
    if (error && !classFileQuiet) {
        // info->name is set only once this_class has been read, so earlier errors are logged under
        // the requested name, or "?" without one.
        vmLog("class format error in %s: %s\n",
              cls->info->name ? cls->info->name : (expectedName ? expectedName : "?"), errorText);
    }
    if (error && !errorText[0]) {
        std::snprintf(errorText, sizeof errorText, "bad class file");
    }
    return error;
}
