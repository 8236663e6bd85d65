// Timing our side against references in turn: every round runs each side once, in the same
// order (ours, theirs, ours, theirs, ...), so that a busy moment of the machine falls on all of
// them alike. Times are monotonic nanoseconds; ratios are the median of the per-round ratios.
#pragma once

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <functional>
#include <vector>

namespace bench {

inline std::int64_t monotonicNs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The nanoseconds of every round of every side: ns[side][round].
struct Rounds {
    std::vector<std::vector<std::int64_t>> ns;

    static double median(std::vector<double> v) {
        if (v.empty()) return 0;
        std::sort(v.begin(), v.end());
        std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    // Median time of one side in milliseconds.
    double medianMs(std::size_t side) const {
        std::vector<double> v(ns[side].begin(), ns[side].end());
        return median(v) / 1e6;
    }
    double bestMs(std::size_t side) const {
        return double(*std::min_element(ns[side].begin(), ns[side].end())) / 1e6;
    }
    // Median over the rounds of side a's time over side b's in the same round.
    double ratio(std::size_t a, std::size_t b) const {
        std::vector<double> r;
        for (std::size_t i = 0; i < ns[a].size(); ++i) r.push_back(double(ns[a][i]) / double(ns[b][i]));
        return median(r);
    }
};

// Runs every side once per round, rounds times; a side answers false when its work failed,
// which ends the timing (the result then has fewer rounds than asked for, maybe none).
inline Rounds interleave(int rounds, const std::vector<std::function<bool()>>& sides) {
    Rounds result;
    result.ns.resize(sides.size());
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::int64_t> times;
        for (const auto& side : sides) {
            std::int64_t t0 = monotonicNs();
            if (!side()) return result;
            times.push_back(monotonicNs() - t0);
        }
        for (std::size_t s = 0; s < sides.size(); ++s) result.ns[s].push_back(times[s]);
    }
    return result;
}

} // namespace bench
