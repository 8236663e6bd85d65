// Shared buffers: byte arrays that programs share by name, kept in the entries of the static
// org.kwis.msf.core.Shared.shBuf (name, buf, allocBit: one bit per program that created,
// found or resized the buffer). An entry whose buf is null is free. Programs can write the
// static and its elements, so every entry is checked to be a Shared before its fields are
// read.
#include <algorithm>
#include <cstring>

#include "platform/kernel.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/heap.h"
#include "vm/nativestack.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/java_string.h"
#include "vm/thread.h"

namespace {

constexpr int32_t kSharedEntries = 4;
constexpr uint32_t kNameChars = 255;

struct SharedFields {
    Slot* table = nullptr; // the static shBuf
    uint32_t name = 0, buf = 0, allocBit = 0;
};

bool sharedFields(SharedFields* out) {
    if (!vmClassShared) return false;
    FieldRecord* table = rvk_findField(vmClassShared, "[Lorg/kwis/msf/core/Shared;+shBuf");
    FieldRecord* name = rvk_findField(vmClassShared, "Ljava/lang/String;+name");
    FieldRecord* buf = rvk_findField(vmClassShared, "[B+buf");
    FieldRecord* bits = rvk_findField(vmClassShared, "I+allocBit");
    if (!table || !table->address || !name || !buf || !bits) return false;
    *out = SharedFields{table->address, name->offset, buf->offset, bits->offset};
    return true;
}

bool isInstanceOf(Ref r, ClassSlot* cls) {
    const uint32_t* body = liveBody(r);
    return body && headerKind(body[0]) == KIND_INSTANCE &&
           headerClassIndex(body[0]) == cls->index && arenaRefValid(r, 4 + cls->info->instanceSize);
}

bool isByteArray(Ref r) {
    const uint32_t* body = liveBody(r);
    return body && (body[0] & kHeaderShapeMask) == primitiveArrayShape(8) &&
           arenaRefValid(r, kArrayHeaderBytes + body[1]);
}

// The table as the static holds it, made (four free entries) while there is none yet: a Clet
// may come before any Jlet's launcher has run the class initialiser.
Ref sharedTable(const SharedFields& f, bool make) {
    Ref table = *f.table;
    const uint32_t* body = liveBody(table);
    if (body && headerKind(body[0]) == KIND_REFERENCE_ARRAY &&
        arenaRefValid(table, kArrayHeaderBytes + 4 * body[1])) {
        return table;
    }
    if (table || !make) return 0;
    ClassSlot* arrayClass = nullptr;
    if (arrayClassOf(&arrayClass, vmClassShared)) return 0;
    volatile Ref made = rvk_newArray(arrayClass, kSharedEntries);
    if (!made) return 0;
    for (int32_t i = 0; i < kSharedEntries; i++) {
        Ref entry = rvk_newObject(vmClassShared);
        if (!entry) return 0;
        arrayElements<uint32_t>(made)[i] = entry;
    }
    *f.table = made;
    return made;
}

int32_t entryCount(Ref table) {
    return int32_t(arrayLength(table));
}

Ref entryAt(Ref table, int32_t i) {
    Ref e = arrayElements<uint32_t>(table)[i];
    return isInstanceOf(e, vmClassShared) ? e : 0;
}

Ref bufOf(const SharedFields& f, Ref entry) {
    Ref buf = fieldWord(entry, f.buf);
    return isByteArray(buf) ? buf : 0;
}

bool nameIs(const SharedFields& f, Ref entry, const char* name) {
    Ref text = fieldWord(entry, f.name);
    if (!isInstanceOf(text, vmClassString)) return false;
    char cut[kNameChars + 1];
    return std::strcmp(rvk_stringToCString(text, cut, sizeof cut), name) == 0;
}

void freeEntry(const SharedFields& f, Ref entry) {
    fieldWord(entry, f.buf) = 0;
    fieldWord(entry, f.name) = 0;
    fieldWord(entry, f.allocBit) = 0;
}

uint32_t callerBit() {
    const ProgramRecord* p = currentProgram();
    return p ? 1u << programIndex(p) : 0;
}

// The entry that holds the array, or 0.
Ref entryHolding(const SharedFields& f, Ref array) {
    Ref table = array ? sharedTable(f, false) : 0;
    for (int32_t i = 0; table && i < entryCount(table); i++) {
        Ref e = entryAt(table, i);
        if (e && bufOf(f, e) == array) return e;
    }
    return 0;
}

// Drops the bits of every entry that holds them; an entry left without users is free.
void dropUsers(const SharedFields& f, Ref onlyArray, uint32_t bits) {
    Ref table = sharedTable(f, false);
    for (int32_t i = 0; table && i < entryCount(table); i++) {
        Ref e = entryAt(table, i);
        if (!e || !bufOf(f, e) || (onlyArray && bufOf(f, e) != onlyArray)) continue;
        uint32_t& users = fieldWord(e, f.allocBit);
        users &= ~bits;
        if (users == 0) freeEntry(f, e);
    }
}

} // namespace

MCRef MC_kernelCreateSharedBuf(const char* name, int32_t size) {
    SharedFields f;
    const uint32_t bit = callerBit();
    if (!name || size < 0 || !bit || !sharedFields(&f)) return 0;
    Ref table = sharedTable(f, true);
    if (!table) return 0;
    // Every entry is compared, not only those before the first free one: a name stays unique
    // whatever entries were freed before it.
    volatile Ref slot = 0;
    for (int32_t i = 0; i < entryCount(table); i++) {
        Ref e = entryAt(table, i);
        if (!e) continue;
        if (!bufOf(f, e)) {
            if (!slot) slot = e;
        } else if (nameIs(f, e, name)) {
            return 0;
        }
    }
    if (!slot) return 0;
    volatile Ref buf = rvk_newArray(primitiveArrayClasses[8], size);
    if (!buf) return 0;
    Ref text = rvk_newString(name, int32_t(strnlen(name, kNameChars)));
    if (!text) return 0;
    fieldWord(slot, f.buf) = buf;
    fieldWord(slot, f.name) = text;
    fieldWord(slot, f.allocBit) = bit;
    return buf;
}

MCRef MC_kernelGetSharedBuf(const char* name) {
    SharedFields f;
    const uint32_t bit = callerBit();
    if (!name || !sharedFields(&f)) return 0;
    Ref table = sharedTable(f, false);
    for (int32_t i = 0; table && i < entryCount(table); i++) {
        Ref e = entryAt(table, i);
        if (!e) continue;
        Ref buf = bufOf(f, e);
        if (buf && nameIs(f, e, name)) {
            fieldWord(e, f.allocBit) |= bit;
            return buf;
        }
    }
    return 0;
}

MCRef MC_kernelResizeSharedBuf(MCRef buffer, int32_t size) {
    SharedFields f;
    if (!buffer || size < 0 || !sharedFields(&f)) return 0;
    volatile Ref entry = entryHolding(f, buffer);
    if (!entry) return 0;
    volatile Ref old = buffer;
    Ref grown = rvk_newArray(primitiveArrayClasses[8], size);
    if (!grown) return 0;
    const uint32_t keep = std::min(arrayLength(old), uint32_t(size));
    std::memcpy(arrayElements<uint8_t>(grown), arrayElements<uint8_t>(old), keep);
    fieldWord(entry, f.buf) = grown;
    fieldWord(entry, f.allocBit) |= callerBit();
    return grown;
}

int32_t MC_kernelGetSharedBufSize(MCRef buffer) {
    SharedFields f;
    if (!buffer) return 0;
    if (!sharedFields(&f) || !entryHolding(f, buffer)) return -1;
    return int32_t(arrayLength(buffer));
}

int32_t releaseSharedBuf(MCRef buffer) {
    SharedFields f;
    if (!buffer) return 0;
    if (!sharedFields(&f) || !entryHolding(f, buffer)) return -9;
    dropUsers(f, buffer, callerBit());
    return 0;
}

void releaseProgramSharedBufs(int programIndex) {
    SharedFields f;
    if (programIndex < 0 || programIndex >= kProgramSlots || !sharedFields(&f)) return;
    dropUsers(f, 0, 1u << programIndex);
}
