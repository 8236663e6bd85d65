#include "tests/net/net_probe.h"

#include <gtest/gtest.h>

#include "handset/services/config.h"
#include "platform/lcdui_objects.h"
#include "platform/socket_desc.h"
#include "tests/vm/vm_run.h"
#include "vm/nativestack.h"
#include "vm/java_string.h"

namespace net_test {

int32_t probeShared = 0;

namespace {

std::string taken;

extern "C" void probeState() {
    const int32_t fd = nativePopInt();
    const SocketDesc* d = socketDescOfId(fd);
    int32_t state = !d ? 0 : socketDescClosing(d) ? 2 : 1;
    if (d && d->readWaiter) state |= 4;
    nativePush(uint32_t(state));
}

extern "C" void probeInUse() {
    int32_t n = 0;
    for (const SocketDesc& d : socketDescs) n += d.inUse;
    nativePush(uint32_t(n));
}

extern "C" void probeFdOf() {
    const Ref connection = nativePop();
    nativePush(lcdui::objectHolds(connection, 4) ? fieldWord(connection, 0) : 0);
}

extern "C" void probeTake() {
    const int32_t length = nativePopInt();
    const int32_t offset = nativePopInt();
    const Ref array = nativePop();
    uint32_t n = 0;
    const uint8_t* bytes = lcdui::primitiveArray(array, lcdui::kByteArray, &n);
    if (bytes && offset >= 0 && length >= 0 && int64_t(offset) + length <= n) {
        taken.append(reinterpret_cast<const char*>(bytes) + offset, size_t(length));
    }
}

extern "C" void probeAttachMask() {
    nativePush(netAttachMask);
}

extern "C" void probeAnnunCall() {
    char value[8] = "?";
    MH_sysGetProperty("ANNUN_CALL", value, sizeof value);
    nativePush(rvk_newString(value, int32_t(std::strlen(value))));
}

extern "C" void probePut() {
    probeShared = nativePopInt();
}

extern "C" void probeGet() {
    nativePush(uint32_t(probeShared));
}

} // namespace

void bindProbe() {
    EXPECT_EQ(bindTestNatives("net/Probe",
                              {
                                  {"(I)I+state", probeState},
                                  {"()I+inUse", probeInUse},
                                  {"(Ljava/lang/Object;)I+fdOf", probeFdOf},
                                  {"([BII)V+take", probeTake},
                                  {"()I+attachMask", probeAttachMask},
                                  {"()Ljava/lang/String;+annunCall", probeAnnunCall},
                                  {"(I)V+put", probePut},
                                  {"()I+get", probeGet},
                              }),
              "");
}

std::string probeTaken() {
    std::string all;
    all.swap(taken);
    return all;
}

} // namespace net_test
