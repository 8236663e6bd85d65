/*
 * Gives Java test programs a view into the serial descriptors and the port, shared slots to pass
 * numbers through, and control over starting and stopping a second program. Each native takes its
 * arguments from the VM's native stack and pushes its result there, if it has one. bindProbe ties
 * them to their Java signatures, and probeStart calls it again for the program it starts.
 */
#include "tests/serial/serial_probe.h"

#include <gtest/gtest.h>

#include "handset/services/serial.h"
#include "platform/lcdui_objects.h"
#include "platform/serial_desc.h"
#include "tests/vm/vm_run.h"
#include "vm/java_string.h"
#include "vm/nativestack.h"
#include "vm/program.h"
#include "vm/thread.h"

namespace serial_test {

int32_t probeShared[8] = {};

namespace {

extern "C" void probeInUse() {
    int32_t n = 0;
    for (const SerialDesc& d : serialDescs) n += d.inUse;
    nativePush(uint32_t(n));
}

extern "C" void probePortOpen() {
    nativePush(MH_serIsOpen() ? 1 : 0);
}

// Of the descriptor a handle names: 0 none, 1 in use; 2 added while a reader is parked on
// it, 4 while a writer is.
extern "C" void probeState() {
    const SerialDesc* d = serialDescOfId(nativePopInt());
    int32_t state = d ? 1 : 0;
    if (d && d->readWaiter) state |= 2;
    if (d && d->writeWaiter) state |= 4;
    nativePush(uint32_t(state));
}

extern "C" void probeFdOf() {
    const Ref connection = nativePop();
    // An object that fails the check gives 0, and its field is not read.
    nativePush(lcdui::objectHolds(connection, 4) ? fieldWord(connection, 0) : 0);
}

extern "C" void probePut() {
    const int32_t value = nativePopInt();
    // The value was on top of the stack, so the slot is popped second. The mask keeps it within
    // the eight slots: 8 becomes 0 and -1 becomes 7.
    probeShared[nativePopInt() & 7] = value;
}

extern "C" void probeGet() {
    nativePush(uint32_t(probeShared[nativePopInt() & 7]));
}

extern "C" void probeStart() {
    char path[256], mainClass[128], arguments[256];
    // Arguments come off the stack last first, so this order is the reverse of the Java signature:
    // path, main class, arguments.
    rvk_stringToCString(nativePop(), arguments, sizeof arguments);
    rvk_stringToCString(nativePop(), mainClass, sizeof mainClass);
    rvk_stringToCString(nativePop(), path, sizeof path);
    ThreadRecord* main = nullptr;
    const int index = MV_programStart(5, path, nullptr, mainClass, rvk_makeArgs(arguments), &main,
                                      PRGTYPE_JAVAAPP);
    if (index >= 0) {
        // The new program's own serial.Probe gets the test natives too.
        ProgramRecord* caller = vmCurrentThread->program;
        // bindProbe takes no program, so the current thread is lent to the new one for the call
        // and then given back to its caller.
        vmCurrentThread->program = &vmPrograms[index];
        bindProbe();
        vmCurrentThread->program = caller;
    }
    // A negative index is pushed as well, so the Java side sees that the start failed.
    nativePush(uint32_t(index));
}

extern "C" void probeStopPending() {
    nativePush(pendingStopIndex != kNoPendingStop);
}

extern "C" void probeStopEnd() {
    MV_commProgramStopEnd();
}

} // namespace

void bindProbe() {
    EXPECT_EQ(
        bindTestNatives(
            "serial/Probe",
            {
                {"()I+inUse", probeInUse},
                {"()Z+portOpen", probePortOpen},
                {"(I)I+state", probeState},
                {"(Ljava/lang/Object;)I+fdOf", probeFdOf},
                {"(II)V+put", probePut},
                {"(I)I+get", probeGet},
                {"(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I+start", probeStart},
                {"()Z+stopPending", probeStopPending},
                {"()V+stopEnd", probeStopEnd},
            }),
        "");
}

} // namespace serial_test
