// The VM's timer queue: records ordered by due time, served by the one system timer, whose
// callbacks run on the VM thread between two instructions.
#pragma once

#include <cstdint>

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
