// One-shot host timers on a service thread of their own: the stand-in for the multimedia
// timer (timeGetDevCaps, timeSetEvent, timeKillEvent, timeBeginPeriod, timeEndPeriod).
#pragma once

#include <cstdint>

// Called on the timer thread with the identifier that hostTimerSetEvent answered.
using HostTimerCallback = void (*)(uint32_t id, void* user);

// The smallest and largest delay a timer may be set for, in milliseconds.
bool hostTimerGetDevCaps(uint32_t* periodMin, uint32_t* periodMax);

// Starts a one-shot timer that calls callback(id, user) once after delayMs. Answers its
// identifier (never 0), or 0 when the delay is outside the timer's range.
uint32_t hostTimerSetEvent(uint32_t delayMs, uint32_t resolutionMs, HostTimerCallback callback,
                           void* user);

// Cancels a pending timer. Never waits for a callback that is already running, so it may be
// called under a lock that the callback takes. Answers false for an unknown or fired timer.
bool hostTimerKillEvent(uint32_t id);

// Resolution hints of the multimedia timer; the timer thread always runs at its best.
void hostTimeBeginPeriod(uint32_t periodMs);
void hostTimeEndPeriod(uint32_t periodMs);

// For tests and diagnostics: the number of timers not yet fired or killed, and the time left
// until a pending timer fires (-1 when it is not pending).
int hostTimerPendingCount();
int64_t hostTimerRemainingMs(uint32_t id);
