// Keys posted as the window posts them, timed to the LCD flush that shows their effect, for
// the benchmarks that run a Jlet on a 240 x 320 LCD with our font library.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "handset/services/fontlib.h"
#include "handset/services/handset_events.h"
#include "handset/services/lcd.h"
#include "platform/event_queue.h"

namespace keyflush {

using Clock = std::chrono::steady_clock;

inline std::atomic<int> flushes{0};
inline void countFlush(const uint16_t*, int32_t, int32_t, int32_t, int32_t, int32_t) {
    flushes.fetch_add(1, std::memory_order_release);
}

// The font library, the LCD and the flush counter; false (with a message) when the font
// library is missing.
inline bool setUp(const char* fontDir) {
    if (fontLibraryBindIn(fontDir, "defaultFont.dll") != 0) {
        std::fprintf(stderr, "no font library in %s\n", fontDir);
        return false;
    }
    if (lcdBufferCreate(240, 320) != 0) return false;
    lcdSetBlitHook(countFlush);
    return true;
}

// Presses and releases key; the microseconds until the next flush, or -1 after a second.
inline double pressToFlushUs(int32_t key) {
    int before = flushes.load(std::memory_order_acquire);
    auto start = Clock::now();
    MV_postHandsetEvent(HANDSET_KEY_PRESS, key);
    while (flushes.load(std::memory_order_acquire) == before) {
        if (Clock::now() - start > std::chrono::seconds(1)) return -1;
        std::this_thread::yield();
    }
    double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    MV_postHandsetEvent(HANDSET_KEY_RELEASE, key);
    return us;
}

} // namespace keyflush
