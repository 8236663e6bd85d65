/*
 * Packs handset input, timer expiries and posts into records, keeps them in one ring and hands
 * them out a word at a time. Writers end in writeRecord, which copies a record under the global
 * lock and then wakes the parked reader; getEventWord takes words out under the same lock. Nothing
 * in the ring marks where a record ends, so writers and reader must agree on the length that
 * eventRecordWords gives for a code. MV_postHandsetEvent sorts handset codes into such records, VM
 * request flags and notifications for sockets, serial and media.
 */
#include "platform/event_queue.h"
#include "platform/media.h"

#include "graphics/gfx.h"
#include "handset/services/config.h"
#include "handset/services/handset_events.h"
#include "handset/services/lcd.h"
#include "platform/platform_hooks.h"
#include "platform/serial_desc.h"
#include "platform/socket_desc.h"
#include "vm/boot.h"
#include "vm/heap.h"
#include "vm/interp.h"
#include "vm/osdep.h"
#include "vm/thread.h"
#include "vm/timer.h"

namespace {

// Guarded by the global lock: host threads write, the VM thread reads.
struct SystemEventQueue {
    int32_t ring[kEventQueueWords];
    int writeIndex;
    int readIndex;
    // Tells a full ring from an empty one: the two indexes are equal in both states.
    int count;
    bool open;
    // Stays set after a wake until the reader has its words and clears it, so a reader that wakes
    // to an empty ring and blocks again can still be woken.
    ThreadRecord* parkedReader;
    int emptyReads; // reads that found the ring empty since the boot
};
SystemEventQueue queue;

// VM thread only.
TimerRecord eventTimers[3];

// Annunciator records keep this many words free for keys and program records.
constexpr int kAnnunciatorReserve = 100;

// The caller holds the lock and has checked the room; without that check unread words would be
// overwritten.
void appendLocked(const int32_t* words, int n) {
    for (int i = 0; i < n; i++) {
        queue.ring[queue.writeIndex] = words[i];
        // The mask wraps the index only because the ring's size is a power of two: (255 + 1) & 255
        // is 0.
        queue.writeIndex = (queue.writeIndex + 1) & (kEventQueueWords - 1);
    }
    queue.count += n;
}

// Writes one whole record, or nothing when it does not fit. The parked reader is read under
// the same holding of the lock and woken after it is released.
bool writeRecord(const int32_t* words, int n, bool annunciator = false) {
    ThreadRecord* reader;
    {
        OsDepLockGuard lock;
        // With 253 words queued a record of three still fits (256), one of four (257) is refused
        // whole.
        if (queue.count + n > kEventQueueWords) {
            return false;
        }
        // The free room is measured before the append: at 101 free words a record of four goes in
        // and leaves 97. A dropped one still reaches the true below, so MN_putEvent does not log
        // it as refused.
        if (!annunciator || kEventQueueWords - queue.count > kAnnunciatorReserve) {
            appendLocked(words, n);
        }
        reader = queue.parkedReader;
    }
    if (reader) {
        gthread_postWake(reader);
    }
    return true;
}

// Both halves pass through uint16_t so that a negative low half cannot spread its sign into the
// high one: packed(1, -1) is 0x0001FFFF.
int32_t packed(int16_t high, int16_t low) {
    return int32_t((uint32_t(uint16_t(high)) << 16) | uint16_t(low));
}

void eventTimerExpired(TimerRecord* record) {
    for (int i = 0; i < 3; i++) {
        if (record == &eventTimers[i]) {
            MNEvent e{MN_EVENT_TIMER, i + 1, 0, 0, 0, 0};
            MN_putEvent(&e);
            return;
        }
    }
}

} // namespace

// The reader takes header and code, then this length less two: for TIMER_EVENT one more word, for
// KEY_EVENT two. A length changed here must match what MN_putEvent writes, or the reader takes a
// parameter for the next header.
int eventRecordWords(int32_t code) {
    if (code == 3 || code == TIMER_EVENT) {
        return 3;
    }
    if (code == SMS_EVENT || (code >= SYSTEM_USER_EVENT && code < SYSTEM_EVENT_END) ||
        code == MEDIA_EVENT) {
        return 5;
    }
    return 4;
}

int MN_putEvent(const MNEvent* e) {
    int32_t w[5];
    int n = 0;
    // Followed only by the types whose value is an address; for a key or a timer number the
    // pointer is formed but never read.
    const auto* words = reinterpret_cast<const int32_t*>(e->value);
    const int32_t v = int32_t(e->value);
    switch (e->type) {
    case MN_KEY_PRESS: w[0] = -1, w[1] = KEY_EVENT, w[2] = KEY_PRESSED, w[3] = v, n = 4; break;
    case MN_KEY_RELEASE: w[0] = -1, w[1] = KEY_EVENT, w[2] = KEY_RELEASED, w[3] = v, n = 4; break;
    case MN_KEY_REPEAT: w[0] = -1, w[1] = KEY_EVENT, w[2] = KEY_REPEATED, w[3] = v, n = 4; break;
    case MN_CHAR_TYPED: w[0] = -1, w[1] = KEY_EVENT, w[2] = KEY_TYPED, w[3] = v, n = 4; break;
    case MN_EVENT_TIMER: w[0] = -1, w[1] = TIMER_EVENT, w[2] = v, n = 3; break;
    case MN_NO_POSTER: w[0] = -1, w[1] = 3, w[2] = v, n = 3; break;
    case MN_REPAINT:
        w[0] = -1, w[1] = REPAINT_EVENT, w[2] = packed(e->x, e->w), w[3] = packed(e->y, e->h);
        n = 4;
        break;
    case MN_SHORT_MESSAGE:
        w[0] = -2, w[1] = SMS_EVENT, w[2] = words[0], w[3] = words[1], w[4] = words[2], n = 5;
        break;
    case MN_ANNUNCIATOR:
        w[0] = -1, w[1] = ANN_EVENT, w[2] = words[0], w[3] = words[1], n = 4;
        break;
    case MN_CALL: w[0] = -2, w[1] = CALL_EVENT, w[2] = words[0], w[3] = words[1], n = 4; break;
    case MN_APPLICATION:
        // Leaves n at 0, which the test after the switch turns into a refusal. Code 41, for
        // example, would be written here with five words but read as four, and the fifth would
        // pass for a header.
        if (e->x < SYSTEM_USER_EVENT || e->x >= SYSTEM_EVENT_END) {
            break; // another code would misframe the reader
        }
        w[0] = -2, w[1] = e->x, w[2] = words[0], w[3] = words[1], w[4] = words[2], n = 5;
        break;
    default: break;
    }
    if (n == 0 || !writeRecord(w, n, e->type == MN_ANNUNCIATOR)) {
        osDepPrintf("WARING : can't do MN_putEvent %d\n", e->type);
        return 0;
    }
    return 1;
}

int MN_postProgramEvent(int32_t target, int32_t code, int32_t p1, int32_t p2) {
    const int32_t w[5] = {target, code, p1, p2, 0};
    return writeRecord(w, eventRecordWords(code)) ? 1 : 0;
}

// Writes five words whatever the code, so the code must be one that eventRecordWords also counts
// as five, as MEDIA_EVENT is.
int MN_postClipEvent(int32_t player, int32_t code, int32_t clip, int32_t status, int32_t user) {
    const int32_t w[5] = {player, code, clip, status, user};
    return writeRecord(w, 5) ? 1 : 0;
}

int programPostEventChecked(int32_t target, int32_t code, int32_t p1, int32_t p2) {
    if (target < 0 || target > 3) {
        return 0;
    }
    return MN_postProgramEvent(target, code, p1, p2);
}

void postRepaintEvent(int32_t x, int32_t y, int32_t w, int32_t h) {
    if (w < 0 || h < 0) {
        return;
    }
    // The area is narrowed to 16 bits a value, so only numbers from -32768 to 32767 arrive
    // unchanged.
    MNEvent e{MN_REPAINT, 0, int16_t(x), int16_t(y), int16_t(w), int16_t(h)};
    MN_putEvent(&e);
}

void armEventTimer(int32_t n, int32_t ms) {
    if (n < 1 || n > 3) {
        return;
    }
    // A timer has at most one expiry pending: arming it again replaces the earlier time. An expiry
    // already queued as a record stays in the ring.
    gtimer_cancel(&eventTimers[n - 1]);
    gtimer_set(&eventTimers[n - 1], ms, eventTimerExpired);
}

void resetEventQueue() {
    {
        OsDepLockGuard lock;
        // The old words stay in the ring but can't be read, since a count of 0 stops getEventWord.
        queue.writeIndex = queue.readIndex = queue.count = 0;
        queue.open = false;
        queue.parkedReader = nullptr;
        queue.emptyReads = 0;
    }
    for (TimerRecord& t : eventTimers) {
        gtimer_init(&t);
    }
}

int eventQueueCount() {
    OsDepLockGuard lock;
    return queue.count;
}

int eventQueueEmptyReads() {
    OsDepLockGuard lock;
    return queue.emptyReads;
}

// A record is read over several holdings of the lock. That works because writers append whole
// records: once its header is there, so is the rest.
bool getEventWord(int32_t* word) {
    OsDepLockGuard lock;
    if (queue.count == 0) {
        queue.emptyReads++;
        return false;
    }
    *word = queue.ring[queue.readIndex];
    queue.readIndex = (queue.readIndex + 1) & (kEventQueueWords - 1);
    queue.count--;
    return true;
}

bool eventStreamOpen() {
    OsDepLockGuard lock;
    if (queue.open) {
        return false;
    }
    queue.open = true;
    return true;
}

bool eventStreamClose() {
    OsDepLockGuard lock;
    if (!queue.open) {
        return false;
    }
    queue.open = false;
    return true;
}

void eventQueueSetParkedReader(ThreadRecord* thread) {
    OsDepLockGuard lock;
    queue.parkedReader = thread;
}

// Compares and clears under one holding of the lock, so a different thread that has parked
// meanwhile keeps its place.
void eventQueueForgetThread(ThreadRecord* thread) {
    OsDepLockGuard lock;
    if (queue.parkedReader == thread) {
        queue.parkedReader = nullptr;
    }
}

// Cases that break reach the wake at the end, even when the queue refused the record; those that
// return skip it, and resume does its own wake first.
int MV_postHandsetEvent(int32_t code, intptr_t arg) {
    int result = 1;
    switch (code) {
    case HANDSET_LEAVE: vmRequestSet(VMREQ_LEAVE); break;
    case HANDSET_KEY_PRESS:
    case HANDSET_KEY_RELEASE:
    case HANDSET_KEY_REPEAT: {
        // Indexed by the distance from HANDSET_KEY_PRESS, so the three handset codes must be
        // consecutive in this order. The table is needed because MN_KEY_REPEAT is 3, not 2.
        static constexpr int32_t types[] = {MN_KEY_PRESS, MN_KEY_RELEASE, MN_KEY_REPEAT};
        MNEvent e{types[code - HANDSET_KEY_PRESS], int32_t(arg), 0, 0, 0, 0};
        result = MN_putEvent(&e);
        break;
    }
    case HANDSET_TIMERS: vmRequestSet(VMREQ_TIMERS); break;
    case HANDSET_SHORT_MESSAGE:
    case HANDSET_CALL:
    case HANDSET_ANNUNCIATOR: {
        static constexpr int32_t types[] = {MN_SHORT_MESSAGE, MN_CALL, MN_ANNUNCIATOR};
        MNEvent e{types[code - HANDSET_SHORT_MESSAGE], arg, 0, 0, 0, 0};
        // Here arg is the address of the words to copy, so a null one is refused before
        // MN_putEvent would read through it.
        result = arg ? MN_putEvent(&e) : 0;
        break;
    }
    case HANDSET_SOCKET: queueSocketNotification(arg); break;
    case HANDSET_SERIAL: queueSerialNotification(arg); break;
    case HANDSET_MEDIA: mediaHandleEvent(arg); return 1;
    case HANDSET_SUSPEND: {
        // The guard ends with this case's block, so the lock is free again before the wake below.
        OsDepLockGuard lock;
        vmRequestFlags.fetch_and(~uint32_t(VMREQ_TIMERS), std::memory_order_relaxed);
        vmRequestFlags.fetch_or(VMREQ_SUSPEND, std::memory_order_relaxed);
        gthread_clearSuspendAck();
        break;
    }
    case HANDSET_RESUME: {
        {
            OsDepLockGuard lock;
            vmRequestFlags.fetch_or(VMREQ_TIMERS, std::memory_order_relaxed);
            vmRequestFlags.fetch_and(~uint32_t(VMREQ_SUSPEND), std::memory_order_relaxed);
        }
        osDepWakeVm();
        MH_sysAckEvent(15);
        // Zeroed first, so the flush has an empty area if the size is not filled in.
        LcdInfo lcd{};
        MH_fbGetLcdInfo(1, &lcd);
        MH_fbFlush(1, 0, 0, lcd.width, lcd.height);
        return 1;
    }
    case HANDSET_RESTART: {
        OsDepLockGuard lock;
        // Replaces the whole set of flags: a leave, timer or suspend request still pending is
        // dropped in favour of the reboot.
        vmRequestFlags.store(VMREQ_REBOOT, std::memory_order_relaxed);
        break;
    }
    default:
        if (code >= SYSTEM_USER_EVENT && code < SYSTEM_EVENT_END) {
            // The code travels in x, and arg is the address of three words that MN_putEvent copies
            // before this call returns.
            MNEvent e{MN_APPLICATION, arg, int16_t(code), 0, 0, 0};
            result = arg ? MN_putEvent(&e) : 0;
            break;
        }
        return 1;
    }
    osDepWakeVm();
    return result;
}

int MV_postVmSuspend() {
    return MV_postHandsetEvent(HANDSET_SUSPEND, 0);
}

int MV_postVmResume() {
    return MV_postHandsetEvent(HANDSET_RESUME, 0);
}

int MV_postVmRestart() {
    return MV_postHandsetEvent(HANDSET_RESTART, 0);
}

int postTypedChar(int32_t ucs2) {
    MNEvent e{MN_CHAR_TYPED, ucs2, 0, 0, 0, 0};
    const int result = MN_putEvent(&e);
    osDepWakeVm();
    return result;
}

int MV_startVM(int, const char* mainClass, const char* classPath, const char* argumentText) {
    platformInstallHooks();
    gfx_init_screen_frame_buffer();
    setHeapSize(uint32_t(osDepHeapSize()));
    // Null texts are passed on as empty ones. A failed start answers 0 without entering the
    // interpreter; otherwise the answer is the interpreter's own.
    if (!rvk_start(classPath ? classPath : "", mainClass ? mainClass : "",
                   argumentText ? argumentText : "")) {
        return 0;
    }
    osDepPrintf(" >>> start total mem 0x%x, free 0x%x\n", unsigned(osDepHeapSize()),
                unsigned(heapFreeBytes()));
    return rvk_interpret();
}
