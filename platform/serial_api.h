// The serial group of the applet table: a Clet's serial port over the shared descriptors,
// one-shot readiness callbacks and the dispatcher a Clet calls with program event 4099. No
// call blocks: a read with nothing to read or a write with no room answers -19, and the
// callback follows. Handles are the slot indexes 0 and 1.
#pragma once

#include <cstdint>

#include "clet.h"

int32_t MC_sioOpen(int32_t port, const char* options);
int32_t MC_sioWrite(int32_t handle, const void* data, int32_t length);
int32_t MC_sioRead(int32_t handle, void* buffer, int32_t length);
int32_t MC_sioSetReadCB(int32_t handle, MC_SerialCB cb, void* param);
int32_t MC_sioSetWriteCB(int32_t handle, MC_SerialCB cb, void* param);
int32_t MC_sioClose(int32_t handle);
void MC_sioHandleEvent(int32_t descriptor, int32_t code);
