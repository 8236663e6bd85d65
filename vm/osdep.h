// The VM's host layer: the one-shot system timer behind the timer queue, the heap block, the
// idle wait and the properties defaults. The global lock, the clocks and console output live
// below the VM (port/, the console service) and come with this header.
#pragma once

#include <cstddef>
#include <cstdint>

#include "handset/services/console.h"
#include "port/global_lock.h"
#include "port/hostclock.h"

// System timer. The range is the host timer's smallest period (at least 1 ms) and largest
// period; start-up sets it from the host's capabilities.
void osDepSetTimerRange(uint32_t periodMs, uint32_t maxPeriodMs);
// Arms the one system timer for ms (clamped to the range), replacing a pending one. When it
// fires, handset event 5 (handsetPostEvent) asks the VM thread to run the due timers.
void osDepSetTimer(int64_t ms);
void osDepCancelTimer();
void osDepStopTimer();
void osDepTimerCallback(uint32_t id);
// Identifier of the pending system timer, 0 when none.
uint32_t osDepSystemTimer();

// VM life.
void osDepStart();
void osDepStarted();
void osDepShutdown();
void osDepVmStopped();
void osDepDelayHook();

// Heap size. The heap itself lies in the arena (arenaInit); this is only its size.
constexpr int32_t kOsDepMaxHeapBytes = 1258300;
constexpr int32_t kOsDepDefaultHeapBytes = 524288;
void osDepSetHeapSize(int32_t bytes);
int32_t osDepHeapSize();
// (heap size - 1) rounded down to a multiple of 4: what the heap can use.
int32_t osDepHeapUsableSize();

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

// Console (osDepPrintf and the rest: handset/services/console.h).
void osDepFatal(const char* text);
void osDepCheckProcess();

// Defaults of the system properties that System.getProperty0 does not answer itself.
const char* osDepGetProperty(const char* key);
