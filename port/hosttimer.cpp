#include "port/hosttimer.h"

#include <sys/prctl.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kPeriodMin = 1;
constexpr uint32_t kPeriodMax = 1000000;

struct PendingTimer {
    uint32_t id;
    HostTimerCallback callback;
    void* user;
};

// The service lives until the process ends: timer callbacks may still run while the process
// is being torn down, so nothing here is ever destroyed.
class TimerService {
public:
    static TimerService& get() {
        static TimerService* service = new TimerService;
        return *service;
    }

    uint32_t start(uint32_t delayMs, HostTimerCallback callback, void* user) {
        std::lock_guard<std::mutex> guard(mutex_);
        uint32_t id;
        do {
            id = nextId_++;
        } while (id == 0 || byId_.count(id));
        auto due = Clock::now() + std::chrono::milliseconds(delayMs);
        auto it = queue_.emplace(due, PendingTimer{id, callback, user});
        byId_.emplace(id, it);
        if (!threadStarted_) {
            std::thread([this] { run(); }).detach();
            threadStarted_ = true;
        }
        // Only a new earliest timer changes how long the thread must sleep.
        if (it == queue_.begin()) wakeup_.notify_one();
        return id;
    }

    bool kill(uint32_t id) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto found = byId_.find(id);
        if (found == byId_.end()) return false;
        queue_.erase(found->second);
        byId_.erase(found);
        return true;
    }

    int pendingCount() {
        std::lock_guard<std::mutex> guard(mutex_);
        return static_cast<int>(byId_.size());
    }

    int64_t remainingMs(uint32_t id) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto found = byId_.find(id);
        if (found == byId_.end()) return -1;
        auto left = found->second->first - Clock::now();
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        return ms < 0 ? 0 : ms;
    }

private:
    using Queue = std::multimap<Clock::time_point, PendingTimer>;

    void run() {
        // The kernel's default 50 us slack would make every timer that much later.
        prctl(PR_SET_TIMERSLACK, 1UL);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (queue_.empty()) {
                wakeup_.wait(lock);
                continue;
            }
            auto first = queue_.begin();
            // A copy: the entry may be killed while the thread waits.
            const Clock::time_point due = first->first;
            if (due > Clock::now()) {
                wakeup_.wait_until(lock, due);
                continue;
            }
            PendingTimer timer = first->second;
            byId_.erase(timer.id);
            queue_.erase(first);
            // The callback may take other locks and start or kill timers.
            lock.unlock();
            timer.callback(timer.id, timer.user);
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wakeup_;
    Queue queue_;
    std::map<uint32_t, Queue::iterator> byId_;
    uint32_t nextId_ = 1;
    bool threadStarted_ = false;
};

} // namespace

bool hostTimerGetDevCaps(uint32_t* periodMin, uint32_t* periodMax) {
    if (!periodMin || !periodMax) return false;
    *periodMin = kPeriodMin;
    *periodMax = kPeriodMax;
    return true;
}

uint32_t hostTimerSetEvent(uint32_t delayMs, uint32_t, HostTimerCallback callback, void* user) {
    if (!callback || delayMs < kPeriodMin || delayMs > kPeriodMax) return 0;
    return TimerService::get().start(delayMs, callback, user);
}

bool hostTimerKillEvent(uint32_t id) {
    return id != 0 && TimerService::get().kill(id);
}

void hostTimeBeginPeriod(uint32_t) {}
void hostTimeEndPeriod(uint32_t) {}

int hostTimerPendingCount() {
    return TimerService::get().pendingCount();
}

int64_t hostTimerRemainingMs(uint32_t id) {
    return TimerService::get().remainingMs(id);
}
