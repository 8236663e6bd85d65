// The two serial descriptors that Java serial connections and Clets share, the hand-over of
// serial notifications to the VM thread and their handler, the program-exit record that
// SerialStack.getExitAppID waits on, and the per-program clean-up. Everything here runs on the
// VM thread except queueSerialNotification.
//
// A descriptor's identity (a Java handle, the first word of program event 4099) is its slot
// plus one in the low 2 bits and a generation above, so that a handle or an event kept after a
// close names nothing. Clets name descriptors by slot index (0 and 1). Java handles and C calls
// take only descriptors whose owner's program index is not below the caller's.
#pragma once

#include <cstdint>

#include "clet.h"
#include "platform/serial_frame.h"
#include "vm/object.h"

struct ThreadRecord;

constexpr int kSerialDescs = 2;

// Event bits of a descriptor, set by the notification's meaning.
enum SerialEventBit : int32_t {
    kSerialReadableBit = 1,
    kSerialWritableBit = 2,
    kSerialErrorBit = 4,
};

struct SerialDesc {
    int32_t port; // the handset port index; -1 none
    // Java threads parked in a read or frame read, and in a write.
    ThreadRecord* readWaiter;
    ThreadRecord* writeWaiter;
    int32_t owner; // the owning program's index
    // The parked read and write (collector roots while the descriptor is in use).
    Ref readArray;
    int32_t readOffset;
    int32_t readLength;
    Ref writeArray;
    int32_t writeOffset;
    int32_t writeLength;
    bool inUse;
    bool javaOwned;
    int32_t slotIndex;
    // The frame read: the ReturnObj being filled (a root) and the reader's state over the
    // descriptor's own buffer.
    Ref frameTarget;
    SerialFrameState frame;
    int32_t eventBits; // SerialEventBit
    MC_SerialCB writeCb;
    void* writeParam;
    MC_SerialCB readCb;
    void* readParam;
    int32_t id;
    uint8_t frameBuffer[kSerialFrameBytes];
};

extern SerialDesc serialDescs[kSerialDescs];

// The fields of com.tolven.javax.microedition.io.ReturnObj that a frame read fills, as byte
// offsets from the word after the header (the class declares them in this order).
enum ReturnObjField : uint32_t {
    kReturnReading = 0, // boolean: true while a frame read fills the object
    kReturnFd = 4,
    kReturnCmd = 8,
    kReturnPcfd = 12,
    kReturnDlen = 16,
    kReturnData = 20,  // byte[]
    kReturnData2 = 24, // byte[]
};
constexpr uint32_t kReturnObjBytes = kReturnData2 + 4;

// Boot: both descriptors free, no program exit recorded (-1), the handler and the collector's
// roots installed.
void serialDescInit();
// The first free descriptor, zeroed with port -1; null when both are in use.
SerialDesc* allocSerialDesc();
void freeSerialDesc(SerialDesc* d);
// The descriptor an identity names while it is in use, or null.
SerialDesc* serialDescOfId(int32_t id);
// Closes the port (its queued notifications go too), wakes the parked threads (each then
// throws IOException) and frees the descriptor.
void serialCloseDesc(SerialDesc* d);
// The calling program's index (0 while no program runs).
int32_t serialCallerIndex();

// Handset event 10: the record is a HandsetSerialNotification.
void queueSerialNotification(intptr_t record);
// Program n has ended: the descriptors of n and every program above it are closed, and n is
// recorded as the last exited program for getExitAppID.
void serialProgramCleanup(int programIndex);
// A thread record that is freed is no waiter any more.
void serialForgetThread(ThreadRecord* thread);

// The exit record (under the global lock): the index of the last exited program not yet
// answered, -1 none, and the thread parked in getExitAppID.
struct SerialExitRecord {
    int32_t exitedProgram;
    ThreadRecord* waiter;
};
extern SerialExitRecord serialExitRecord;
