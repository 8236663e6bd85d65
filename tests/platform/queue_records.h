// The system event queue read back the way the dispatcher reads it, for tests.
#pragma once

#include "platform/event_queue.h"

#include <cstdint>
#include <vector>

using Words = std::vector<int32_t>;

// Every word queued.
inline Words drain() {
    Words out;
    for (int32_t w; getEventWord(&w);) out.push_back(w);
    return out;
}

// Record by record, framed by the code as the dispatcher does.
inline std::vector<Words> drainRecords() {
    std::vector<Words> out;
    for (int32_t header; getEventWord(&header);) {
        Words r{header};
        int32_t w;
        if (getEventWord(&w)) r.push_back(w);
        while (int(r.size()) < eventRecordWords(r[1]) && getEventWord(&w)) r.push_back(w);
        out.push_back(r);
    }
    return out;
}
