// Host threads: the stand-in for CreateThread with a stack of known size and bounds, thread
// priorities and Sleep.
#pragma once

#include <cstddef>
#include <cstdint>

struct HostStackBounds {
    uintptr_t low = 0;  // lowest address of the stack
    uintptr_t high = 0; // one past its highest address
};

class HostThread {
public:
    using Entry = void (*)(void* parameter);

    HostThread() = default;
    HostThread(const HostThread&) = delete;
    HostThread& operator=(const HostThread&) = delete;
    ~HostThread();

    // Starts entry(parameter) on a new thread with a stack of stackBytes (0: the host's
    // default). Answers false when the thread cannot be created.
    bool start(Entry entry, void* parameter, size_t stackBytes);
    // Waits until the thread has returned.
    void join();
    bool running() const { return started_; }

private:
    unsigned long handle_ = 0;
    bool started_ = false;
};

// Bounds of the calling thread's stack.
HostStackBounds hostCurrentStackBounds();

// Lowers the calling thread's scheduling priority one step (below normal).
void hostLowerCurrentThreadPriority();
