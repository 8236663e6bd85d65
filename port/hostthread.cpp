/*
 * Runs one function on a pthread of a chosen stack size, and serves the calling thread with its
 * stack bounds and a weaker priority. start hands entry and parameter to the new thread in a heap
 * record. join, which the destructor also runs, waits for that thread and clears started_, after
 * which the object can start another; handle_ counts only while started_ is true.
 */
#include "port/hostthread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

struct StartRecord {
    HostThread::Entry entry;
    void* parameter;
};

void* threadMain(void* raw) {
    StartRecord record = *static_cast<StartRecord*>(raw);
    // The new thread owns the record and frees it before the entry runs, so an entry that never
    // returns leaks nothing.
    delete static_cast<StartRecord*>(raw);
    record.entry(record.parameter);
    return nullptr;
}

} // namespace

HostThread::~HostThread() {
    join();
}

bool HostThread::start(Entry entry, void* parameter, size_t stackBytes) {
    if (started_) return false;
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) return false;
    if (stackBytes != 0 && pthread_attr_setstacksize(&attr, stackBytes) != 0) {
        pthread_attr_destroy(&attr);
        return false;
    }
    auto* record = new StartRecord{entry, parameter};
    pthread_t thread;
    int rc = pthread_create(&thread, &attr, threadMain, record);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        delete record;
        return false;
    }
    handle_ = thread;
    started_ = true;
    return true;
}

void HostThread::join() {
    if (!started_) return;
    pthread_join(static_cast<pthread_t>(handle_), nullptr);
    started_ = false;
}

HostStackBounds hostCurrentStackBounds() {
    HostStackBounds bounds;
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return bounds;
    void* address = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &address, &size) == 0) {
        bounds.low = reinterpret_cast<uintptr_t>(address);
        bounds.high = bounds.low + size;
    }
    pthread_attr_destroy(&attr);
    return bounds;
}

void hostLowerCurrentThreadPriority() {
    // On Linux the nice value belongs to the thread, so this leaves the other threads alone.
    pid_t tid = static_cast<pid_t>(syscall(SYS_gettid));
    // getpriority can rightly return -1, so only errno, cleared first, tells an error.
    errno = 0;
    int nice = getpriority(PRIO_PROCESS, tid);
    if (errno == 0 && nice < 19) setpriority(PRIO_PROCESS, tid, nice + 1);
}
