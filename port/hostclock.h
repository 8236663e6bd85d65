// The host's clocks, in milliseconds.
#pragma once

#include <cstdint>

// Wall-clock time since 1970: Java time, System.currentTimeMillis, nEnv +164.
int64_t osDepCurrentTimeMillis();
// A clock that never jumps (the timer queue's due times).
int64_t osDepMonotonicMillis();
