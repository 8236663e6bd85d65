// The one global lock of the process: recursive, guards every piece of state that host
// threads share with the VM thread (request flags, the event queue, the window's LCD image,
// service records). Hold it only for short, non-blocking work.
#pragma once

void osDepLockInit();
void osDepLock();
void osDepUnlock();

// RAII form of osDepLock/osDepUnlock.
class OsDepLockGuard {
public:
    OsDepLockGuard() { osDepLock(); }
    ~OsDepLockGuard() { osDepUnlock(); }
    OsDepLockGuard(const OsDepLockGuard&) = delete;
    OsDepLockGuard& operator=(const OsDepLockGuard&) = delete;
};
