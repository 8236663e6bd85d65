#include "vm/timer.h"

#include "vm/osdep.h"

namespace {
TimerRecord* queueHead = nullptr;
}

void gtimer_reset() {
    queueHead = nullptr;
}

void gtimer_init(TimerRecord* record) {
    record->kind = kTimerKindVm;
    record->next = nullptr;
    record->callback = nullptr;
    record->due = 0;
}

int gtimer_set(TimerRecord* record, int64_t ms, TimerCallback callback) {
    if (record->callback) {
        return -1;
    }
    if (ms <= 0) {
        ms = 1;
    }
    int64_t now = osDepMonotonicMillis();
    // A huge timeout saturates instead of wrapping into the past.
    record->due = ms > INT64_MAX - now ? INT64_MAX : now + ms;
    record->callback = callback;
    TimerRecord** link = &queueHead;
    while (*link && (*link)->due <= record->due) {
        link = &(*link)->next;
    }
    record->next = *link;
    *link = record;
    if (queueHead == record) {
        osDepSetTimer(ms);
    }
    return 0;
}

void gtimer_cancel(TimerRecord* record) {
    if (!record->callback) {
        return;
    }
    for (TimerRecord** link = &queueHead; *link; link = &(*link)->next) {
        if (*link == record) {
            *link = record->next;
            break;
        }
    }
    record->next = nullptr;
    record->callback = nullptr;
    if (!queueHead) {
        osDepCancelTimer();
    }
}

void gtimer_runDue() {
    if (!queueHead) {
        return;
    }
    int64_t now = osDepMonotonicMillis();
    while (queueHead && queueHead->due <= now) {
        TimerRecord* r = queueHead;
        queueHead = r->next;
        r->next = nullptr;
        TimerCallback callback = r->callback;
        r->callback = nullptr;
        callback(r);
    }
    if (queueHead) {
        osDepSetTimer(queueHead->due - now);
    }
}
