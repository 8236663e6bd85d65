// The VM's host layer: the one global lock, the clocks, the one-shot system timer behind the
// timer queue, console output, the heap block, the idle wait and the properties defaults.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// Global lock: recursive, guards every piece of state that host threads share with the VM
// thread. Hold it only for short, non-blocking work.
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

// Wall-clock time in ms since 1970: Java time, System.currentTimeMillis, nEnv +164.
int64_t osDepCurrentTimeMillis();
// Milliseconds of a clock that never jumps (the timer queue's due times).
int64_t osDepMonotonicMillis();

// System timer. The range is the host timer's smallest period (at least 1 ms) and largest
// period; start-up sets it from the host's capabilities.
void osDepSetTimerRange(uint32_t periodMs, uint32_t maxPeriodMs);
uint32_t osDepTimerPeriod();
uint32_t osDepMaxTimerPeriod();
// Arms the one system timer for ms (clamped to the range), replacing a pending one. When it
// fires, MV_postHandsetEvent(5, 0) asks the VM thread to run the due timers.
void osDepSetTimer(int64_t ms);
void osDepCancelTimer();
void osDepStopTimer();
void osDepTimerCallback(uint32_t id);
// Identifier of the pending system timer, 0 when none.
uint32_t osDepSystemTimer();

// VM life.
void osDepStart();
void osDepNetInit();
void osDepStarted();
void osDepShutdown();
void osDepVmStopped();
void osDepDelayHook();

// Heap block. The heap is the first heap-size bytes of one array reserved at start.
constexpr int32_t kOsDepHeapArrayBytes = 1258300;
constexpr int32_t kOsDepDefaultHeapBytes = 524288;
void osDepSetHeapSize(int32_t bytes);
int32_t osDepHeapSize();
// (heap size - 1) rounded down to a multiple of 4: what the heap can use of the block.
int32_t osDepHeapUsableSize();
// Zeroes the heap and answers its address and size.
void osDepGetHeap(uint8_t** address, int32_t* size);

// High-water mark printed by osDepShutdown.
void osDepNoteMemoryUsed(int32_t bytes);
int32_t osDepGetMaxMemoryUsed();
void osDepResetMaxMemoryUsed();

// Idle wait of the VM thread: returns after 50 ms or as soon as osDepWakeVm is called. A
// wake that comes while the VM is busy is kept, so the next wait returns at once.
void osDepSleep();
// The same wait with a timeout of its own; answers true when a wake ended it.
bool osDepWaitForWake(uint32_t timeoutMs);
void osDepWakeVm();

// The VM thread: start-up records it before the VM runs; the collector scans its stack.
struct OsDepStackBounds {
    uintptr_t low = 0;
    uintptr_t high = 0;
};
void osDepRecordVmThread();
OsDepStackBounds osDepVmStackBounds();
bool osDepOnVmThread();

// Console. Texts are KS C 5601; the console shows them as UTF-8.
int osDepPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int osDepVprintf(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
int osDepPrintfTagged(const char* format, ...) __attribute__((format(printf, 1, 2)));
void osDepPutchar(int c);
void osDepFatal(const char* text);
void osDepCheckProcess();

// Defaults of the system properties that System.getProperty0 does not answer itself.
const char* osDepGetProperty(const char* key);
