// The applet function table nEnv that Clets call (include/clet.h has its layout), the VM
// helpers at its head, MNInterface and the interface finders.
#pragma once

#include <cstdint>

#include "clet.h"

// The table, the two slots after it that hold its address, and the host record's slot.
struct NEnvMemory {
    NEnv table;
    const void* self[2];
    const NEnvHost* host;
};
extern NEnvMemory nEnvMemory;

// What __setnEnv and every library native receive.
inline NEnv* nEnvTable() {
    return &nEnvMemory.table;
}

// The VM helpers, also reached through MNInterface.
void MN_throwException(MCRef exception, const char* message);
void MN_throwNew(const char* className, const char* message);
void* MN_getHeapMark();
int32_t MN_releaseHeap(void* mark);
int32_t MN_getArrayLength(MCRef array);
char* MN_getStringChars(MCRef string, char* buffer, int32_t size);
int32_t MN_stringToKSC5601(MCRef string, char* buffer, int32_t size);
MCRef MN_newStringFromKSC5601(const char* bytes, int32_t length);
MNInterface* MN_getInterface(const char* name, int32_t major, int32_t minor);
MNInterface* MN_getSecureInterface(const char* name, int32_t major, int32_t minor);

// The graphics and component slots: their hooks into this layer and the registry, at every VM
// start; what an ending program held of them.
void cletApiStart();
void cletApiFreeProgram(int programIndex);
