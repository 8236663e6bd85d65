// The VM's timer queue: records ordered by due time, served by the one system timer, whose
// callbacks run on the VM thread between two instructions.
#pragma once

#include <cstdint>

struct ProgramRecord;
struct TimerRecord;
using TimerCallback = void (*)(TimerRecord* record);

constexpr int32_t kTimerKindVm = 2;
constexpr int32_t kTimerKindApplet = 1;

struct TimerRecord {
    int32_t kind;
    TimerRecord* next;
    TimerCallback callback; // set while queued
    int64_t due;            // osDepMonotonicMillis time
};

void gtimer_reset();
void gtimer_init(TimerRecord* record);
// 0, or -1 when the record is queued already. ms <= 0 becomes 1.
int gtimer_set(TimerRecord* record, int64_t ms, TimerCallback callback);
void gtimer_cancel(TimerRecord* record);
void gtimer_runDue();
inline bool gtimer_queued(const TimerRecord* record) {
    return record->callback != nullptr;
}

// A Clet's timer (nEnv +96, +100, +104). It lives in the Clet's memory and the Clet reads it
// back when its timer event arrives, so the layout is fixed for this host: the queue's record,
// then the user parameter, the owning program and the Clet's callback, pointer-sized.
struct AppletTimer {
    TimerRecord record; // kind 1
    void* param;        // given to rvk_setTimer
    ProgramRecord* owner;
    void* cletCallback; // given to rvk_defTimer
};

// The program event of an expired Clet timer: code 4097, the timer's event id, the low word of
// its parameter. The id, never the address, travels in the 32-bit event words.
constexpr int32_t kCletTimerEvent = 4097;

void rvk_defTimer(AppletTimer* timer, void* callback);
// 0, or -1 when the timer is queued already.
int rvk_setTimer(AppletTimer* timer, int64_t ms, void* param);
void rvk_unsetTimer(AppletTimer* timer);
// The timer that an event's id names, or null when it names none (any more).
AppletTimer* rvk_timerOfEvent(int32_t eventId);
// The event id of a defined timer (0 for a record rvk_defTimer has not seen).
int32_t rvk_timerEventId(const AppletTimer* timer);
// Where expired Clet timers post their events: MN_postProgramEvent (1 queued, 0 no room).
extern int (*appletTimerEventPoster)(int32_t target, int32_t code, int32_t a, int32_t b);
// Unlinks every queued Clet timer of the program and forgets their ids (program exit).
void rvk_freeProgramTimers(ProgramRecord* program);
