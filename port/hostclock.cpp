/*
 * Reads the system clock for calendar time and the steady clock for intervals, both cut to whole
 * milliseconds.
 */
#include "port/hostclock.h"

#include <chrono>

int64_t osDepCurrentTimeMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t osDepMonotonicMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
