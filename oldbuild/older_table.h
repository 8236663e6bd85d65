// The older build's applet table: 211 slots (main slots 15 to 224 in order after the stack
// pointer), its own address after them, then the host record.
#pragma once

#include <cstdint>

#include "clet.h"

struct NEnvOldMemory {
    NEnvOld table;
    const void* self;
    const NEnvHost* host;
};

// Filled from the main table with the older forms below; what Evalemu's Clets receive.
NEnvOld* olderAppletTable();

// The slots whose older functions differ from the main table's.
void olderGrpRepaint(int32_t x, int32_t y, int32_t w, int32_t h);
int32_t olderNetSocketBind(int32_t handle, int32_t port);
int32_t olderTelPlaceCall(const char* number);
int32_t olderSmsOpen(const char* name, int32_t mode);
int32_t olderSmsGetCount(int32_t descriptor);
int32_t olderSmsClose(int32_t descriptor);
int32_t olderMdaClipPutFreqToneData(MCMediaClip* clip, const void* data, int32_t length);
int32_t olderMdaGetVolume();
int32_t olderMdaSetVolume(int32_t volume);
