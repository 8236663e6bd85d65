#include "handset/services/service_hooks.h"

#include <algorithm>

#include "port/global_lock.h"

constinit ServiceHooks serviceHooks;

namespace {

// Requests waiting for the VM thread (global lock). Each function is there once: the few
// services that ask keep their own state of what to do.
constexpr int kMaxRequests = 8;
void (*waiting[kMaxRequests])() = {};
int waitingCount = 0;

} // namespace

void handsetRequestOnVm(void (*fn)()) {
    if (!fn) return;
    {
        OsDepLockGuard lock;
        if (std::find(waiting, waiting + waitingCount, fn) == waiting + waitingCount) {
            if (waitingCount == kMaxRequests) return; // every service asks with its own function
            waiting[waitingCount++] = fn;
        }
    }
    if (auto request = serviceHooks.requestVmService) request();
}

void handsetServeRequests() {
    void (*taken[kMaxRequests])();
    int n;
    {
        OsDepLockGuard lock;
        n = waitingCount;
        std::copy_n(waiting, n, taken);
        waitingCount = 0;
    }
    for (int i = 0; i < n; ++i) taken[i]();
}
