/*
 * Gives Clets serial ports through handles, which are slot indexes in serialDescs. MC_sioOpen ties
 * a slot to a port and a program, and the later calls find it again through cHandle.
 * MC_sioHandleEvent looks the slot up by id and either calls the waiting callback or leaves the
 * readiness in eventBits, where setCallback finds it. An overflow sets an error state there that
 * lasts until the next readiness event.
 */
#include "platform/serial_api.h"

#include "handset/services/serial.h"
#include "platform/serial_desc.h"
#include "vm/program.h"

namespace {

// The Clet descriptor a handle names: in use with a port, and owned by the caller's program
// or one above it.
SerialDesc* cHandle(int32_t handle) {
    if (handle < 0 || handle >= kSerialDescs) {
        return nullptr;
    }
    SerialDesc* d = &serialDescs[handle];
    // Java descriptors share the table, so their slots are refused here. Owner 3 is open to caller
    // 2, but not the reverse.
    if (!d->inUse || d->javaOwned || d->port < 0 || d->owner < serialCallerIndex()) {
        return nullptr;
    }
    return d;
}

struct Taken {
    MC_SerialCB cb;
    void* param;
};
// Emptying the slot before the caller invokes the callback lets that callback register itself
// again.
Taken take(SerialDesc* d, MC_SerialCB SerialDesc::*slot, void* SerialDesc::*slotParam) {
    Taken t{d->*slot, d->*slotParam};
    d->*slot = nullptr;
    d->*slotParam = nullptr;
    return t;
}

// Registers a one-shot callback, or calls it at once when its readiness came already.
int32_t setCallback(int32_t handle, MC_SerialCB cb, void* param, int32_t bit,
                    MC_SerialCB SerialDesc::*slot, void* SerialDesc::*slotParam) {
    SerialDesc* d = cHandle(handle);
    if (!d) {
        return -2;
    }
    // Comes before the error test, so unregistering works after an overflow too.
    if (!cb) {
        take(d, slot, slotParam);
        return 0;
    }
    // Refused until a readiness event clears the bit. Reads and writes do not test it, so they
    // still reach the port.
    if (d->eventBits & kSerialErrorBit) {
        return -1;
    }
    if (d->eventBits & bit) {
        d->eventBits &= ~bit;
        take(d, slot, slotParam);
        cb(handle, 0, param);
        return 0;
    }
    d->*slot = cb;
    d->*slotParam = param;
    return 0;
}

// A read or write: 0 for nothing to move, -9 for a bad buffer or length, else what the port
// answers (bytes, -19, or -1 for any other failure).
int32_t move(int32_t handle, const void* bytes, int32_t length, bool reading) {
    SerialDesc* d = cHandle(handle);
    if (!d) {
        return -2;
    }
    if (length == 0) {
        return 0;
    }
    if (!bytes || length < 0) {
        return -9;
    }
    // Drops readiness noted before this transfer, so a callback set after -19 waits for a new
    // event.
    d->eventBits &= ~(reading ? kSerialReadableBit : kSerialWritableBit);
    // The cast is sound because reading is true only from MC_sioRead, whose buffer is writable.
    const int32_t n = reading ? MH_serRead(d->port, const_cast<void*>(bytes), length)
                              : MH_serWrite(d->port, bytes, length);
    return n >= 0 || n == -19 ? n : -1;
}

} // namespace

int32_t MC_sioOpen(int32_t port, const char* options) {
    if (MV_programCheckRight(SERIAL_ACCESS_REQ_MASK) != 0) {
        return -24;
    }
    // Taken before the port is opened, so a full table leaves no port open without a descriptor.
    SerialDesc* d = allocSerialDesc();
    if (!d) {
        return -1;
    }
    const int32_t result = MH_serOpen(port, options);
    if (result < 0) {
        freeSerialDesc(d);
        return result;
    }
    // Later transfers use the port number itself; a successful result of MH_serOpen is not kept.
    d->port = port;
    d->javaOwned = false;
    d->owner = serialCallerIndex();
    return d->slotIndex;
}

int32_t MC_sioWrite(int32_t handle, const void* data, int32_t length) {
    return move(handle, data, length, false);
}

int32_t MC_sioRead(int32_t handle, void* buffer, int32_t length) {
    return move(handle, buffer, length, true);
}

int32_t MC_sioSetReadCB(int32_t handle, MC_SerialCB cb, void* param) {
    return setCallback(handle, cb, param, kSerialReadableBit, &SerialDesc::readCb,
                       &SerialDesc::readParam);
}

int32_t MC_sioSetWriteCB(int32_t handle, MC_SerialCB cb, void* param) {
    return setCallback(handle, cb, param, kSerialWritableBit, &SerialDesc::writeCb,
                       &SerialDesc::writeParam);
}

int32_t MC_sioClose(int32_t handle) {
    SerialDesc* d = cHandle(handle);
    if (!d) {
        return -2;
    }
    serialCloseDesc(d);
    return 0;
}

void MC_sioHandleEvent(int32_t descriptor, int32_t code) {
    SerialDesc* d = serialDescOfId(descriptor);
    // Only the owner itself handles the event, while cHandle also admits programs of lower index.
    if (!d || d->javaOwned || d->owner != serialCallerIndex()) {
        return;
    }
    const int32_t handle = d->slotIndex;
    if (code & kSerialOverflow) {
        // The read callback hears of it, or the write callback when none reads.
        Taken r = take(d, &SerialDesc::readCb, &SerialDesc::readParam);
        // Both slots are emptied though one callback at most is called: with both registered, the
        // reader hears -1 and the writer's registration ends silently.
        Taken w = take(d, &SerialDesc::writeCb, &SerialDesc::writeParam);
        const Taken& t = r.cb ? r : w;
        // Plain assignment, so readiness remembered before the overflow is lost as well.
        d->eventBits = kSerialErrorBit;
        if (t.cb) {
            t.cb(handle, -1, t.param);
        }
        return;
    }
    // Any other code without the overflow bit counts as readable.
    const bool writable = code == kSerialWritable;
    const int32_t bit = writable ? kSerialWritableBit : kSerialReadableBit;
    // Ends the error state and notes the readiness, which is taken back below if a callback uses
    // it.
    d->eventBits = (d->eventBits & ~kSerialErrorBit) | bit;
    Taken t = writable ? take(d, &SerialDesc::writeCb, &SerialDesc::writeParam)
                       : take(d, &SerialDesc::readCb, &SerialDesc::readParam);
    if (t.cb) {
        d->eventBits &= ~bit;
        t.cb(handle, 0, t.param);
    }
}
