// What the network benchmarks share: a monotonic nanosecond clock, a file of random bytes, the
// median of the rounds.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace net_bench {

inline int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

inline void writeRandomFile(const std::filesystem::path& path, size_t bytes) {
    std::vector<uint64_t> block(1 << 17);
    uint64_t x = 0x9e3779b97f4a7c15u;
    std::ofstream out(path, std::ios::binary);
    for (size_t done = 0; done < bytes; done += block.size() * 8) {
        for (auto& w : block) w = (x ^= x << 13, x ^= x >> 7, x ^= x << 17);
        out.write(reinterpret_cast<const char*>(block.data()),
                  std::streamsize(std::min(bytes - done, block.size() * 8)));
    }
}

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace net_bench
