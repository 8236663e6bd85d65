#include "port/global_lock.h"

#include <mutex>
#include <new>

namespace {

// The lock lives as long as the process: the timer thread may still take it while the
// process ends, so it is never destroyed.
std::recursive_mutex& globalLock() {
    alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
    static std::recursive_mutex* lock = new (storage) std::recursive_mutex;
    return *lock;
}

} // namespace

void osDepLockInit() {
    globalLock();
}
void osDepLock() {
    globalLock().lock();
}
void osDepUnlock() {
    globalLock().unlock();
}
