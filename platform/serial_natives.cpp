// Natives of com.tolven.javax.microedition.io comm (the plain serial connection) and
// SerialStack (frames over the serial port, the program-exit wait): the Java reads and writes
// that park their green thread until a serial notification, and the frame reader that fills a
// ReturnObj.
#include <algorithm>
#include <cstring>

#include "handset/services/serial.h"
#include "platform/lcdui_natives.h"
#include "platform/serial_desc.h"
#include "vm/heap.h"
#include "vm/loader.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/thread.h"

using namespace lcdui;

namespace {

void throwIo() {
    throwNew("java/io/IOException");
}

// A handle of a Java serial connection that the caller may use: in use and owned by the
// caller's program or one above it.
SerialDesc* javaHandle(int32_t handle) {
    SerialDesc* d = serialDescOfId(handle);
    if (!d || !d->javaOwned || d->owner < serialCallerIndex()) {
        return nullptr;
    }
    return d;
}

// The elements of a byte array for offset and length; null (with the exception thrown) when
// they do not lie inside it, negative values included.
uint8_t* byteRange(Ref array, int32_t offset, int32_t length) {
    uint32_t n = 0;
    uint8_t* elements = primitiveArray(array, kByteArray, &n);
    if (!elements) {
        throwPreallocated(PRE_NULL_POINTER);
        return nullptr;
    }
    if (uint32_t(offset) > n || uint32_t(length) > n - uint32_t(offset)) {
        throwIo();
        return nullptr;
    }
    return elements + offset;
}

// The same for the saved arguments of a parked operation: null without a throw.
uint8_t* savedRange(Ref array, int32_t offset, int32_t length) {
    uint32_t n = 0;
    uint8_t* elements = primitiveArray(array, kByteArray, &n);
    if (!elements || uint32_t(offset) > n || uint32_t(length) > n - uint32_t(offset)) {
        return nullptr;
    }
    return elements + offset;
}

// The descriptor a continuation resumes on, with the thread taken off the waiter field; null
// (with IOException thrown) when a close took it away.
SerialDesc* resumed(uint32_t id, ThreadRecord* SerialDesc::*waiter) {
    SerialDesc* d = serialDescOfId(int32_t(id));
    if (!d) {
        throwIo();
        return nullptr;
    }
    if (d->*waiter == vmCurrentThread) {
        d->*waiter = nullptr;
    }
    return d;
}

// --- open ------------------------------------------------------------------------------------

// A Java descriptor with the port open at the handset's line settings; its handle, or 0 with
// the exception thrown.
int32_t openJava(int32_t port) {
    if (MV_programCheckRight(SERIAL_ACCESS_REQ_MASK) != 0) {
        throwNew("java/lang/SecurityException");
        return 0;
    }
    SerialDesc* d = allocSerialDesc();
    if (!d) {
        osDepPrintf("serial full\n");
        throwIo();
        return 0;
    }
    if (MH_serOpen(port, "baudrate=115200") < 0) {
        freeSerialDesc(d);
        throwIo();
        return 0;
    }
    d->port = port;
    d->javaOwned = true;
    d->owner = serialCallerIndex();
    return d->id;
}

// Closes the caller's descriptor; false (with IOException thrown) for a handle it may not use.
bool closeJava(int32_t handle) {
    SerialDesc* d = javaHandle(handle);
    if (!d) {
        throwIo();
        return false;
    }
    serialCloseDesc(d);
    return true;
}

// --- reads and writes ------------------------------------------------------------------------

void serialReadResume(uint32_t id);
void serialWriteResume(uint32_t id);

// MH_serRead or MH_serWrite of the saved operation: the count pushed, the thread parked again
// when nothing moved (a notification that came before the last move wakes it for nothing),
// IOException for a failure.
void moveSaved(SerialDesc* d, bool reading) {
    Ref& array = reading ? d->readArray : d->writeArray;
    const int32_t offset = reading ? d->readOffset : d->writeOffset;
    const int32_t length = reading ? d->readLength : d->writeLength;
    uint8_t* bytes = savedRange(array, offset, length);
    const int32_t n = !bytes    ? -1
                      : reading ? MH_serRead(d->port, bytes, length)
                                : MH_serWrite(d->port, bytes, length);
    if (n == -19) {
        (reading ? d->readWaiter : d->writeWaiter) = vmCurrentThread;
        gthread_block(reading ? serialReadResume : serialWriteResume, uint32_t(d->id));
        return;
    }
    array = 0;
    if (n < 0) {
        throwIo();
        return;
    }
    nativePush(uint32_t(n));
}

void serialReadResume(uint32_t id) {
    if (SerialDesc* d = resumed(id, &SerialDesc::readWaiter)) {
        moveSaved(d, true);
    }
}

void serialWriteResume(uint32_t id) {
    if (SerialDesc* d = resumed(id, &SerialDesc::writeWaiter)) {
        moveSaved(d, false);
    }
}

// A read or write of Java bytes: the count, or the thread parked until the port has bytes or
// room. One read and one write may be parked on a descriptor at a time.
void moveJava(SerialDesc* d, bool reading, Ref array, int32_t offset, int32_t length) {
    if (length == 0) {
        nativePush(0);
        return;
    }
    if (reading ? d->readWaiter : d->writeWaiter) {
        throwIo();
        return;
    }
    if (reading) {
        d->readArray = array;
        d->readOffset = offset;
        d->readLength = length;
    } else {
        d->writeArray = array;
        d->writeOffset = offset;
        d->writeLength = length;
    }
    moveSaved(d, reading);
}

// The natives' read or write: the handle and the range checked first.
void moveNative(int32_t handle, Ref array, int32_t offset, int32_t length, bool reading) {
    SerialDesc* d = javaHandle(handle);
    if (!d) {
        throwIo();
        return;
    }
    if (byteRange(array, offset, length)) {
        moveJava(d, reading, array, offset, length);
    }
}

// --- frames ----------------------------------------------------------------------------------

ClassSlot* returnObjClass() {
    ClassSlot* cls = nullptr;
    return rvk_loadClass(&cls, "com/tolven/javax/microedition/io/ReturnObj") ? nullptr : cls;
}

// Whether ref is a ReturnObj whose fields can be written.
bool isReturnObj(Ref ref) {
    ClassSlot* cls = returnObjClass();
    ClassSlot* of = liveBody(ref) ? rvk_getClass(ref) : nullptr;
    return cls && of && rvk_isAssignable(cls, of) && objectHolds(ref, kReturnObjBytes);
}

// Decodes the frame in the descriptor's buffer into its target: whether it was delivered.
bool deliverFrame(SerialDesc* d, int32_t length) {
    const Ref target = d->frameTarget;
    if (!isReturnObj(target)) {
        return false;
    }
    uint32_t dataCapacity = 0, data2Capacity = 0;
    uint8_t* data = primitiveArray(refField(target, kReturnData), kByteArray, &dataCapacity);
    uint8_t* data2 = primitiveArray(refField(target, kReturnData2), kByteArray, &data2Capacity);
    const SerialFrame f = serialDecodeFrame(d->frameBuffer, length, data ? dataCapacity : 0,
                                            data2 ? data2Capacity : 0);
    if (!f.delivered) {
        return false;
    }
    setField(target, kReturnCmd, uint32_t(f.cmd));
    if (f.hasIds) {
        setField(target, kReturnFd, uint32_t(f.fd));
        setField(target, kReturnPcfd, uint32_t(f.pcfd));
    }
    if (f.hasLength) {
        setField(target, kReturnDlen, uint32_t(f.dlen));
    }
    if (f.dataLength > 0) {
        std::memcpy(data, d->frameBuffer + f.dataOffset, size_t(f.dataLength));
    }
    if (f.data2Length > 0) {
        std::memcpy(data2, d->frameBuffer + f.data2Offset, size_t(f.data2Length));
    }
    setField(target, kReturnReading, 0);
    return true;
}

void serialStackReadResume(uint32_t id);

// Reads bytes until a frame is delivered (pushes 1), the port has none (parks; the frame
// state stays in the descriptor) or fails (IOException).
void readFrame(SerialDesc* d) {
    for (;;) {
        uint8_t byte;
        const int32_t n = MH_serRead(d->port, &byte, 1);
        if (n == -19) {
            d->readWaiter = vmCurrentThread;
            gthread_block(serialStackReadResume, uint32_t(d->id));
            return;
        }
        if (n < 0) {
            d->frameTarget = 0;
            throwIo();
            return;
        }
        if (n == 1 && serialFrameFeed(d->frame, d->frameBuffer, byte) == FrameStep::kFrame) {
            const int32_t length = d->frame.count;
            d->frame.count = 0;
            if (deliverFrame(d, length)) {
                d->frameTarget = 0;
                nativePush(1);
                return;
            }
        }
    }
}

void serialStackReadResume(uint32_t id) {
    if (SerialDesc* d = resumed(id, &SerialDesc::readWaiter)) {
        readFrame(d);
    }
}

void exitAppIdResume(uint32_t) {
    int32_t index;
    {
        OsDepLockGuard lock;
        index = serialExitRecord.exitedProgram;
        serialExitRecord.exitedProgram = -1;
        if (index < 0) {
            serialExitRecord.waiter = vmCurrentThread;
        } else if (serialExitRecord.waiter == vmCurrentThread) {
            serialExitRecord.waiter = nullptr;
        }
    }
    if (index < 0) {
        gthread_block(exitAppIdResume, 0);
        return;
    }
    nativePush(uint32_t(index));
}

} // namespace

// --- com.tolven.javax.microedition.io.SerialStack --------------------------------------------

HM_NATIVE(Java_com_tolven_javax_microedition_io_SerialStack_nativeSerialOpen) {
    NativeArgs a(2, false);
    if (const int32_t handle = openJava(a.i(0))) {
        nativePush(uint32_t(handle));
    }
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_SerialStack_nativeSerialClose) {
    NativeArgs a(1, false);
    closeJava(a.i(0));
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_SerialStack_nativeSerialWrite) {
    NativeArgs a(3, false);
    moveNative(a.i(0), a.ref(1), 0, a.i(2), false);
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_SerialStack_nativeSerialRead) {
    NativeArgs a(3, false);
    const Ref target = a.ref(1);
    SerialDesc* d = javaHandle(a.i(0));
    if (!d) {
        throwIo();
        return;
    }
    if (!target) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    if (!isReturnObj(target) || d->readWaiter) {
        throwIo();
        return;
    }
    setField(target, kReturnReading, 1);
    d->frameTarget = target;
    d->frame.maximum = std::min(a.i(2), kSerialFrameBytes);
    d->frame.count = 0;
    readFrame(d);
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_SerialStack_getExitAppID) {
    int32_t index;
    bool busy = false;
    {
        OsDepLockGuard lock;
        index = serialExitRecord.exitedProgram;
        if (index >= 0) {
            serialExitRecord.exitedProgram = -1;
        } else if (serialExitRecord.waiter && serialExitRecord.waiter != vmCurrentThread) {
            busy = true; // one thread waits at a time; another would never be woken
        } else {
            serialExitRecord.waiter = vmCurrentThread;
        }
    }
    if (index >= 0) {
        nativePush(uint32_t(index));
    } else if (busy) {
        throwIo();
    } else {
        gthread_block(exitAppIdResume, 0);
    }
}

// --- com.tolven.javax.microedition.io.comm ---------------------------------------------------

HM_NATIVE(Java_com_tolven_javax_microedition_io_comm_SIOOpen0) {
    NativeArgs a(3, true);
    if (const int32_t handle = openJava(a.i(0))) {
        nativePush(uint32_t(handle));
    }
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_comm_SIOClose0) {
    NativeArgs a(1, true);
    if (closeJava(a.i(0))) {
        nativePush(0);
    }
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_comm_SIOTransmit0) {
    NativeArgs a(4, true);
    moveNative(a.i(0), a.ref(1), a.i(2), a.i(3), false);
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_comm_SIOReceive0) {
    NativeArgs a(4, true);
    moveNative(a.i(0), a.ref(1), a.i(2), a.i(3), true);
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_comm_SIOAvailable0) {
    NativeArgs a(1, true);
    nativePush(0);
}
