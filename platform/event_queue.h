// The system event queue: one ring of 256 words that carries every event to the programs as
// records of a header word (-1 handset, -2 extended, -3 exit notice, or a program index 0..3),
// a code word and one to three more words, the count decided by the code alone. Host threads
// and the VM thread write whole records under the global lock; the event dispatcher thread
// reads them through the event-stream natives. Also the handset's one entry into the VM
// (MV_postHandsetEvent), the display's event timers and the VM's start entry.
#pragma once

#include <cstdint>

struct ThreadRecord;

constexpr int kEventQueueWords = 256;

// Codes of the records (org.kwis.msp.lcdui.EventQueue); the program events 4097..4099 of
// Clets are in include/clet.h.
enum : int32_t {
    KEY_EVENT = 1,
    POINTER_EVENT = 2,
    SMS_EVENT = 4,
    RSSI_EVENT = 5,
    BATT_EVENT = 6,
    CALL_EVENT = 7,
    ANN_EVENT = 8,
    SYSTEM_USER_EVENT = 30,
    SYSTEM_EVENT_END = 40,
    REPAINT_EVENT = 41,
    TIMER_EVENT = 42,
    CALL_SERIALLY_EVENT = 43,
    APP_EVENT = 100,
    CHILDSTART_EVENT = 101,
    CHILDSTOP_EVENT = 102,
    ANNUNCIATOR_CHANGE_EVENT = 103,
    MEDIA_EVENT = 4100,
    USER_EVENT = 20480,
};
enum : int32_t { KEY_PRESSED = 1, KEY_RELEASED = 2, KEY_REPEATED = 3, KEY_TYPED = 4 };

// Headers that are not program indexes.
constexpr int32_t kHandsetHeader = -1;
constexpr int32_t kExtendedHeader = -2;
constexpr int32_t kExitNoticeHeader = -3;

// The words of a record with this code, header and code included: 3, 4 or 5.
int eventRecordWords(int32_t code);

// Input of MN_putEvent. value is a key code, a character or a timer number, or for types 11,
// 15, 16 and 17 the address of the two or three words to copy (the poster's, valid during
// the call). Words that stand for texts are ids that the poster's store resolves, never
// host addresses.
struct MNEvent {
    int32_t type;
    intptr_t value;
    int16_t x, y, w, h; // type 9: the repaint area; type 17: x is the event code 30..39
};

enum MNEventType : int32_t {
    MN_KEY_PRESS = 0,
    MN_KEY_RELEASE = 1,
    MN_CHAR_TYPED = 2,
    MN_KEY_REPEAT = 3,
    MN_EVENT_TIMER = 7,
    MN_NO_POSTER = 8,
    MN_REPAINT = 9,
    MN_SHORT_MESSAGE = 11,
    MN_ANNUNCIATOR = 15,
    MN_CALL = 16,
    MN_APPLICATION = 17,
};

// Writers (any thread). 1 when queued, 0 when refused (no room, or a type without a form,
// which is logged). An annunciator record finding 100 words or fewer free is dropped but
// answered with 1.
int MN_putEvent(const MNEvent* event);
// target, code, p1, p2. The record takes the length its code implies: codes of three words
// drop p2, codes of five add a 0, so the reader's framing always holds.
int MN_postProgramEvent(int32_t target, int32_t code, int32_t p1, int32_t p2);
// A media record: player word, 4100, clip, status, user word.
int MN_postClipEvent(int32_t player, int32_t code, int32_t clip, int32_t status, int32_t user);
// A program's own post (EventDispatcher.postEvent, MC_evtPost): only to a program index 0..3,
// so no program can forge handset or extended records or another program's exit notice.
int programPostEventChecked(int32_t target, int32_t code, int32_t p1, int32_t p2);
// A repaint request (-1, 41, x << 16 | w, y << 16 | h); nothing when w or h is negative.
void postRepaintEvent(int32_t x, int32_t y, int32_t w, int32_t h);

// The display's event timers 1..3 (VM thread): cancels timer n, then arms it for ms; on
// expiry the queue receives (-1, 42, n). Other numbers are ignored.
void armEventTimer(int32_t n, int32_t ms);

// Boot: the ring empty, the stream closed, no parked reader, the event timers unarmed.
void resetEventQueue();
// Words queued (taken under the lock).
int eventQueueCount();
// Reads that found the ring empty since the boot: a reader that finds nothing blocks in the
// same native call, so a host thread that sees this grow knows the reader waits.
int eventQueueEmptyReads();

// Reader side (VM thread). One word, or false when the ring is empty.
bool getEventWord(int32_t* word);
// The stream's open flag: open answers false when it is open already, close when it is not.
bool eventStreamOpen();
bool eventStreamClose();
// Parks a thread on the stream (null: none); writers wake it.
void eventQueueSetParkedReader(ThreadRecord* thread);
// A thread that goes away is no longer the parked reader.
void eventQueueForgetThread(ThreadRecord* thread);

// The handset's entry: the codes of handset/services/handset_events.h and 30..39; others
// are ignored. The low byte of the answer is 1 unless the queue refused the record.
int MV_postHandsetEvent(int32_t code, intptr_t arg);
int MV_postVmSuspend();
int MV_postVmResume();
int MV_postVmRestart();
// A typed character (UCS-2) from the window: MN_putEvent type 2, then the wake.
int postTypedChar(int32_t ucs2);

// Boots and runs the VM on the calling thread; returns when the last program has ended.
int MV_startVM(int resume, const char* mainClass, const char* classPath, const char* argumentText);
