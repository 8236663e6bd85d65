#include "oldbuild/older_table.h"

#include "graphics/capi/capi.h"
#include "platform/nenv.h"
#include "platform/net_api.h"

namespace {
NEnvOldMemory olderMemory;

template <typename To, typename From>
To olderSlot(From fn) {
    return reinterpret_cast<To>(reinterpret_cast<void (*)()>(fn));
}
} // namespace

// The main screen: the older form has no display number.
void olderGrpRepaint(int32_t x, int32_t y, int32_t w, int32_t h) {
    MC_grpRepaint(0, x, y, w, h);
}

// Any local address.
int32_t olderNetSocketBind(int32_t handle, int32_t port) {
    return MC_netSocketBind(handle, 0, port);
}

// No call is placed; the caller learns that it is not supported.
int32_t olderTelPlaceCall(const char*) {
    return MC_E_UNSUPPORTED;
}

int32_t olderSmsOpen(const char*, int32_t) {
    return MC_E_UNSUPPORTED;
}

int32_t olderSmsGetCount(int32_t) {
    return MC_E_BADHANDLE;
}

int32_t olderSmsClose(int32_t) {
    return MC_E_BADHANDLE;
}

// Frequency tones are taken and dropped without a word.
int32_t olderMdaClipPutFreqToneData(MCMediaClip*, const void*, int32_t) {
    return 0;
}

int32_t olderMdaGetVolume() {
    return 0;
}

int32_t olderMdaSetVolume(int32_t) {
    return 0;
}

NEnvOld* olderAppletTable() {
    const NEnvMemory& main = nEnvMemory;
    NEnvOld& t = olderMemory.table;
    t.vmSp = main.table.vmSp;
    t.api = main.table.api;
    // The table's field types are the main forms; the older Clets call them by their own.
    t.api.MC_grpRepaint = olderSlot<decltype(t.api.MC_grpRepaint)>(olderGrpRepaint);
    t.api.MC_netSocketBind = olderSlot<decltype(t.api.MC_netSocketBind)>(olderNetSocketBind);
    t.api.MC_telPlaceCall = olderTelPlaceCall;
    t.api.MC_smsOpen = olderSmsOpen;
    t.api.MC_smsGetCount = olderSmsGetCount;
    t.api.MC_smsClose = olderSmsClose;
    t.api.MC_mdaClipPutFreqToneData = olderMdaClipPutFreqToneData;
    t.api.MC_mdaGetVolume = olderMdaGetVolume;
    t.api.MC_mdaSetVolume = olderMdaSetVolume;
    olderMemory.self = &olderMemory.table;
    olderMemory.host = main.host;
    return &olderMemory.table;
}
