/*
 * Gives Java test programs a view into the socket layer and a few levers on it, as natives bound
 * to net.Probe. Each native pops its arguments from the VM's native stack, last one first, and
 * pushes its result. runNetProgram binds them before the program runs, and a program started
 * through them gets a binding of its own. Two globals carry data between the Java code and the C++
 * test: a small array of numbers, and a string of bytes that the test collects afterwards.
 */
#include "tests/net/net_probe.h"

#include <gtest/gtest.h>

#include "handset/services/config.h"
#include "handset/services/net.h"
#include "platform/lcdui_objects.h"
#include "platform/socket_desc.h"
#include "tests/vm/vm_run.h"
#include "vm/async.h"
#include "vm/java_string.h"
#include "vm/nativestack.h"
#include "vm/program.h"
#include "vm/thread.h"

namespace net_test {

// The index is masked with 7, so the size has to stay 8: slot 9 is slot 1. Values stay from one
// run to the next until a test resets them.
int32_t probeShared[8] = {};

namespace {

std::string taken;

extern "C" void probeState() {
    const int32_t fd = nativePopInt();
    const SocketDesc* d = socketDescOfId(fd);
    // 0 is no such descriptor, 1 open and 2 closing; 4 is added when a reader waits, so a closing
    // socket with a waiter gives 6.
    int32_t state = !d ? 0 : socketDescClosing(d) ? 2 : 1;
    if (d && d->readWaiter) state |= 4;
    nativePush(uint32_t(state));
}

extern "C" void probeTimeoutOf() {
    const SocketDesc* d = socketDescOfId(nativePopInt());
    nativePush(uint32_t(d ? d->timeout : -1));
}

extern "C" void probeHasBill() {
    nativePush(uint32_t(netProgramHasBillSocket()));
}

extern "C" void probeInUse() {
    int32_t n = 0;
    for (const SocketDesc& d : socketDescs) n += d.inUse;
    nativePush(uint32_t(n));
}

extern "C" void probeFdOf() {
    const Ref connection = nativePop();
    // The connection's first field is its descriptor; an object without room for that word gives
    // 0.
    nativePush(lcdui::objectHolds(connection, 4) ? fieldWord(connection, 0) : 0);
}

extern "C" void probeTake() {
    const int32_t length = nativePopInt();
    const int32_t offset = nativePopInt();
    const Ref array = nativePop();
    uint32_t n = 0;
    const uint8_t* bytes = lcdui::primitiveArray(array, lcdui::kByteArray, &n);
    // The sum is formed in 64 bits, so a large offset plus length cannot wrap around and pass the
    // check. A range outside the array adds nothing.
    if (bytes && offset >= 0 && length >= 0 && int64_t(offset) + length <= n) {
        taken.append(reinterpret_cast<const char*>(bytes) + offset, size_t(length));
    }
}

extern "C" void probeAttachMask() {
    nativePush(netAttachMask);
}

extern "C" void probeAnnunCall() {
    // "?" is what Java sees if the call leaves the buffer alone.
    char value[8] = "?";
    MH_sysGetProperty("ANNUN_CALL", value, sizeof value);
    nativePush(rvk_newString(value, int32_t(std::strlen(value))));
}

extern "C" void probePut() {
    const int32_t value = nativePopInt();
    probeShared[nativePopInt() & 7] = value;
}

extern "C" void probeGet() {
    nativePush(uint32_t(probeShared[nativePopInt() & 7]));
}

extern "C" void probeStart() {
    char path[256], mainClass[128], arguments[256];
    rvk_stringToCString(nativePop(), arguments, sizeof arguments);
    rvk_stringToCString(nativePop(), mainClass, sizeof mainClass);
    rvk_stringToCString(nativePop(), path, sizeof path);
    ThreadRecord* main = nullptr;
    const int index = MV_programStart(5, path, nullptr, mainClass, rvk_makeArgs(arguments), &main,
                                      PRGTYPE_JAVAAPP);
    if (index >= 0) {
        // The new program's own net.Probe gets the test natives too: loaded as that program.
        ProgramRecord* caller = vmCurrentThread->program;
        // The class is looked up as the thread's current program. The caller is put back straight
        // afterwards, or its thread would go on as the new program.
        vmCurrentThread->program = &vmPrograms[index];
        bindProbe();
        vmCurrentThread->program = caller;
    }
    nativePush(uint32_t(index));
}

extern "C" void probeStopPending() {
    nativePush(pendingStopIndex != kNoPendingStop);
}

extern "C" void probeStopEnd() {
    MV_commProgramStopEnd();
}

extern "C" void probeConnectAnswer() {
    MH_netSetConnectAnswer(nativePopInt());
}

extern "C" void probeSessionEvent() {
    const int32_t n = nativePopInt();
    // The event is queued before the program's resources are freed, so it is already waiting when
    // they go. A negative n only posts the event.
    MN_asyncPost(kAsyncNetwork, nativePopInt(), 0);
    if (n >= 0) {
        MN_netProgramResourceFree(n);
    }
}

} // namespace

void bindProbe() {
    EXPECT_EQ(
        bindTestNatives(
            "net/Probe",
            {
                {"(I)I+state", probeState},
                {"()I+inUse", probeInUse},
                {"(I)I+timeoutOf", probeTimeoutOf},
                {"()I+hasBill", probeHasBill},
                {"(Ljava/lang/Object;)I+fdOf", probeFdOf},
                {"([BII)V+take", probeTake},
                {"()I+attachMask", probeAttachMask},
                {"()Ljava/lang/String;+annunCall", probeAnnunCall},
                {"(II)V+put", probePut},
                {"(I)I+get", probeGet},
                {"(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I+start", probeStart},
                {"()Z+stopPending", probeStopPending},
                {"()V+stopEnd", probeStopEnd},
                {"(I)V+connectAnswer", probeConnectAnswer},
                {"(II)V+sessionEvent", probeSessionEvent},
            }),
        "");
}

VmRunResult runNetProgram(const std::string& classPath, const std::string& mainClass,
                          const std::string& arguments, uint32_t heapBytes) {
    VmRunOptions o;
    o.classPath = classPath;
    // With no main class the launcher runs the test Jlet, whose name goes in front of the
    // arguments.
    o.mainClass = mainClass.empty() ? "org.kwis.msp.lcdui.Main" : mainClass;
    o.arguments = mainClass.empty() ? "cnet.NetJlet " + arguments : arguments;
    o.heapBytes = heapBytes;
    o.beforeRun = bindProbe;
    VmRunResult r = runVm(o);
    EXPECT_TRUE(r.booted);
    return r;
}

std::string probeTaken() {
    std::string all;
    // The swap empties the store, so the next call returns only what was taken since.
    all.swap(taken);
    return all;
}

} // namespace net_test
