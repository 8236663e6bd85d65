// Natives of the system event stream (com.tolven.javax.microedition.io.InnerEventsInputStream),
// of a program's own event posts (EventDispatcher.postEvent), of the dispatcher thread's mark
// (EventDispatcher.serveOnly) and of the listener registration hook (EventQueue.ackRegisterSEL).
#include "handset/services/config.h"
#include "platform/event_queue.h"
#include "platform/lcdui_natives.h"
#include "vm/thread.h"

using namespace lcdui;

namespace {

constexpr uint32_t kRecordInts = 5;

// The int array a record is read into, or null (with the exception thrown) when it is none.
int32_t* recordArray(Ref array) {
    uint32_t n = 0;
    auto* elements = reinterpret_cast<int32_t*>(primitiveArray(array, kIntArray, &n));
    if (!array || !elements) {
        throwPreallocated(PRE_NULL_POINTER);
        return nullptr;
    }
    if (n < kRecordInts) {
        throwPreallocated(PRE_ARRAY_INDEX);
        return nullptr;
    }
    return elements;
}

// One whole record into the array: header, code and the words the code implies. False when
// the queue is empty.
bool takeRecord(int32_t* out) {
    if (!getEventWord(&out[0])) {
        return false;
    }
    // Writers queue whole records under the lock, so the rest is there.
    if (!getEventWord(&out[1])) {
        return true;
    }
    const int rest = eventRecordWords(out[1]) - 2;
    for (int i = 0; i < rest; i++) {
        if (!getEventWord(&out[2 + i])) {
            break;
        }
    }
    return true;
}

void readIntArrayResume(uint32_t array) {
    int32_t* elements = recordArray(array);
    if (!elements) {
        eventQueueSetParkedReader(nullptr);
        return;
    }
    if (!takeRecord(elements)) {
        gthread_block(readIntArrayResume, array);
        return;
    }
    // A reader left recorded could be woken later while it waits on a monitor.
    eventQueueSetParkedReader(nullptr);
}

void readIntResume(uint32_t) {
    int32_t word;
    if (!getEventWord(&word)) {
        gthread_block(readIntResume, 0);
        return;
    }
    eventQueueSetParkedReader(nullptr);
    nativePush(uint32_t(word));
}

} // namespace

HM_NATIVE(Java_com_tolven_javax_microedition_io_InnerEventsInputStream_open) {
    NativeArgs a(0, true);
    if (!eventStreamOpen()) throwNew("java/lang/IllegalAccessException");
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_InnerEventsInputStream_close) {
    NativeArgs a(0, true);
    if (!eventStreamClose()) throwNew("java/lang/IllegalAccessException");
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_InnerEventsInputStream_readIntArray) {
    NativeArgs a(1, true);
    const Ref array = a.ref(0);
    if (!recordArray(array)) return;
    eventQueueSetParkedReader(vmCurrentThread);
    readIntArrayResume(array);
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_InnerEventsInputStream_readInt) {
    NativeArgs a(0, true);
    eventQueueSetParkedReader(vmCurrentThread);
    readIntResume(0);
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_InnerEventsInputStream_readByteArray) {
    NativeArgs a(0, true);
    nativePush(0);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_EventDispatcher_postEvent) {
    NativeArgs a(4, false);
    // A full queue drops the event; so does a target that is no program.
    programPostEventChecked(a.i(0), a.i(1), a.i(2), a.i(3));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_EventDispatcher_serveOnly) {
    NativeArgs a(1, false);
    // A Jlet whose main thread has gone ends although the dispatcher still reads events.
    if (Ref started = a.ref(0)) gthread_markService(threadOfJavaThread(started));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_EventQueue_ackRegisterSEL) {
    NativeArgs a(1, false);
    const int32_t code = a.i(0);
    if (code == SMS_EVENT) {
        MH_sysAckEvent(3);
    } else if (code == CALL_EVENT) {
        MH_sysAckEvent(2);
    } else if (code >= SYSTEM_USER_EVENT && code < SYSTEM_EVENT_END) {
        MH_sysAckEvent(code - 26);
    }
}
