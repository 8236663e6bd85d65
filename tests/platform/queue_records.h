// The system event queue read back the way the dispatcher reads it, for tests. The record
// lengths are written out here, apart from the queue's own rule, so that a wrong length in
// the queue misframes what the tests read.
#pragma once

#include "platform/event_queue.h"

#include <cstdint>
#include <vector>

using Words = std::vector<int32_t>;

// The words of a record, header and code included, by its code: three for codes 3 and 42,
// five for 4, 30..39 and 4100, four for every other code.
inline int recordWordsOfCode(int32_t code) {
    struct Row {
        int32_t from, to;
        int words;
    };
    static const Row kRows[] = {
        {3, 3, 3},       // a record of no poster
        {42, 42, 3},     // an event timer
        {4, 4, 5},       // a short message
        {30, 39, 5},     // application events
        {4100, 4100, 5}, // media
    };
    for (const Row& r : kRows)
        if (code >= r.from && code <= r.to) return r.words;
    return 4;
}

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
        while (int(r.size()) < recordWordsOfCode(r[1]) && getEventWord(&w)) r.push_back(w);
        out.push_back(r);
    }
    return out;
}
