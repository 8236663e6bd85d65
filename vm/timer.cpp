#include "vm/timer.h"

#include <unordered_map>
#include <vector>

#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/thread.h"
#include "vm/vm_hooks.h"

namespace {
TimerRecord* queueHead = nullptr;
}

namespace {
void forgetAppletTimers();
}

void gtimer_reset() {
    queueHead = nullptr;
    forgetAppletTimers();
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

int (*appletTimerEventPoster)(int32_t, int32_t, int32_t, int32_t) = vmPostProgramEvent;

// Clet timers. Each defined record gets an event id for its program events: a 64-bit address
// does not fit the event's words. Ids are handed out from 1 and forgotten with their program.
namespace {

struct AppletTimerEntry {
    AppletTimer* timer;
    ProgramRecord* owner; // kept here: the record may be gone when its program ends
    bool retrying;        // its event found the ring full and waits for room
};
std::vector<AppletTimerEntry> appletTimers; // index: id - 1
std::unordered_map<const AppletTimer*, int32_t> appletTimerIds;

// The ring is full: the event is posted again after this delay.
constexpr int64_t kEventRetryMs = 10;

AppletTimerEntry* entryOf(const AppletTimer* timer) {
    auto it = appletTimerIds.find(timer);
    return it == appletTimerIds.end() ? nullptr : &appletTimers[size_t(it->second - 1)];
}

void timerExpired(TimerRecord* record) {
    auto* timer = reinterpret_cast<AppletTimer*>(record);
    AppletTimerEntry* entry = entryOf(timer);
    if (!entry || !entry->owner) {
        return;
    }
    int32_t id = rvk_timerEventId(timer);
    int32_t param = int32_t(reinterpret_cast<uintptr_t>(timer->param));
    if (appletTimerEventPoster(programIndex(entry->owner), kCletTimerEvent, id, param)) {
        entry->retrying = false;
        return;
    }
    entry->retrying = true;
    gtimer_set(record, kEventRetryMs, timerExpired);
}

} // namespace

void rvk_defTimer(AppletTimer* timer, void* callback) {
    gtimer_init(&timer->record);
    timer->record.kind = kTimerKindApplet;
    timer->cletCallback = callback;
    timer->owner = vmCurrentThread ? vmCurrentThread->program : nullptr;
    if (AppletTimerEntry* entry = entryOf(timer)) {
        entry->owner = timer->owner;
        entry->retrying = false;
        return;
    }
    appletTimers.push_back(AppletTimerEntry{timer, timer->owner, false});
    appletTimerIds[timer] = int32_t(appletTimers.size());
}

int rvk_setTimer(AppletTimer* timer, int64_t ms, void* param) {
    AppletTimerEntry* entry = entryOf(timer);
    if (entry && entry->retrying) {
        // Set again before the last expiry could be told: the new time replaces it.
        gtimer_cancel(&timer->record);
        entry->retrying = false;
    }
    if (gtimer_queued(&timer->record)) {
        return -1;
    }
    timer->param = param;
    return gtimer_set(&timer->record, ms, timerExpired);
}

void rvk_unsetTimer(AppletTimer* timer) {
    gtimer_cancel(&timer->record);
    if (AppletTimerEntry* entry = entryOf(timer)) {
        entry->retrying = false;
    }
}

int32_t rvk_timerEventId(const AppletTimer* timer) {
    auto it = appletTimerIds.find(timer);
    return it == appletTimerIds.end() ? 0 : it->second;
}

AppletTimer* rvk_timerOfEvent(int32_t eventId) {
    if (eventId < 1 || size_t(eventId) > appletTimers.size()) {
        return nullptr;
    }
    return appletTimers[size_t(eventId - 1)].timer;
}

void rvk_freeProgramTimers(ProgramRecord* program) {
    for (TimerRecord** link = &queueHead; *link;) {
        TimerRecord* r = *link;
        if (r->kind == kTimerKindApplet && reinterpret_cast<AppletTimer*>(r)->owner == program) {
            *link = r->next;
            r->next = nullptr;
            // Not queued any more: setting it again must not answer -1.
            r->callback = nullptr;
        } else {
            link = &r->next;
        }
    }
    for (AppletTimerEntry& entry : appletTimers) {
        if (entry.timer && entry.owner == program) {
            appletTimerIds.erase(entry.timer);
            entry.timer = nullptr;
            entry.retrying = false;
        }
    }
}

namespace {
void forgetAppletTimers() {
    appletTimers.clear();
    appletTimerIds.clear();
}
} // namespace
