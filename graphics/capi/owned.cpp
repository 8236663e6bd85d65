/*
 * Keeps a side table from block reference to kind and program, and hands out a data pointer once
 * that table and the block's header in the heap agree. Allocation and adoption write entries;
 * release and the end of a program take them out. An entry can outlast its block, so the pointer
 * lookup checks the heap again and drops an entry whose block is gone.
 */
#include "graphics/capi/owned.h"

#include <unordered_map>

#include "graphics/capi/capi.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/heap.h"
#include "vm/object.h"
#include "vm/program.h"
#include "vm/thread.h"

namespace {

struct Entry {
    Owned kind;
    int8_t program;
};

std::unordered_map<uint32_t, Entry>& table() {
    static std::unordered_map<uint32_t, Entry> entries;
    return entries;
}

// The program's system byte array, or null.
uint32_t* ownedBody(uint32_t ref, int program) {
    uint32_t* body = ref ? liveBody(ref) : nullptr;
    if (!body || !(body[0] & kHeaderSystem) ||
        handleTag(ref) != (uint32_t(program + 1) & kHandleTagMask) ||
        headerKind(body[0]) != KIND_PRIMITIVE_ARRAY ||
        classAt(headerClassIndex(body[0])) != primitiveArrayClasses[8]) {
        return nullptr;
    }
    return body;
}

} // namespace

int capiCurrentProgram() {
    ProgramRecord* p = vmCurrentThread ? vmCurrentThread->program : nullptr;
    return p ? programIndex(p) : 0;
}

uint32_t capiAlloc(uint32_t bytes, Owned kind) {
    int program = capiCurrentProgram();
    uint32_t ref = rvk_allocSysBytes(bytes, program);
    if (ref) {
        // Assignment replaces an old entry still standing under a reference the heap hands out
        // again.
        table()[ref] = {kind, int8_t(program)};
    }
    return ref;
}

void capiRelease(uint32_t ref) {
    auto it = table().find(ref);
    if (it == table().end()) {
        return;
    }
    // Copied first, because the erase destroys the entry. The recorded program is used here, not
    // the current one.
    int program = it->second.program;
    table().erase(it);
    if (ownedBody(ref, program)) {
        rvk_releaseSysObject(ref);
    }
}

uint8_t* capiDataOf(uint32_t ref, std::initializer_list<Owned> kinds, uint64_t bytes) {
    auto it = table().find(ref);
    if (it == table().end()) {
        return nullptr;
    }
    int program = capiCurrentProgram();
    bool kindMatches = false;
    for (Owned k : kinds) {
        kindMatches |= it->second.kind == k;
    }
    if (!kindMatches || it->second.program != program) {
        return nullptr;
    }
    uint32_t* body = ownedBody(ref, program);
    if (!body) {
        table().erase(it); // gone from the heap: stale from now on
        return nullptr;
    }
    // The length word counts bytes, and the data starts after two header words. A block that is
    // too short gives null but keeps its entry.
    if (body[1] < bytes) {
        return nullptr;
    }
    return reinterpret_cast<uint8_t*>(body + 2);
}

uint8_t* capiData(uint32_t ref, Owned kind, uint64_t bytes) {
    return capiDataOf(ref, {kind}, bytes);
}

uint32_t capiLength(uint32_t ref) {
    // Does not consult the table, so an array not yet adopted has a length too; 0 means either
    // empty or not owned.
    uint32_t* body = ownedBody(ref, capiCurrentProgram());
    return body ? body[1] : 0;
}

void capiAdopt(uint32_t ref, Owned kind) {
    int program = capiCurrentProgram();
    if (ownedBody(ref, program)) {
        table()[ref] = {kind, int8_t(program)};
    }
}

bool capiOwnsSysArray(uint32_t ref) {
    return ownedBody(ref, capiCurrentProgram()) != nullptr;
}

bool capiKindOf(uint32_t ref, Owned* kind) {
    auto it = table().find(ref);
    // Answers from the table alone, and leaves *kind untouched on false.
    if (it == table().end() || it->second.program != capiCurrentProgram()) {
        return false;
    }
    *kind = it->second.kind;
    return true;
}

void capiFreeProgram(int programIndex) {
    for (auto it = table().begin(); it != table().end();) {
        it = it->second.program == programIndex ? table().erase(it) : std::next(it);
    }
}
