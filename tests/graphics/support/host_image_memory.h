// A stand-in for the object heap behind ImageMemory, on host memory, for tests, fuzz
// targets and benchmarks. It can refuse any one request and can move every array body at
// every allocation, so that a decoder holding a body address across an allocation, or
// leaking a scratch block, shows up under AddressSanitizer or in the counters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "graphics/image_memory.h"

class HostImageMemory final : public ImageMemory {
public:
    explicit HostImageMemory(std::size_t limit = std::size_t{256} << 20);
    ~HostImageMemory() override;

    // Installs this memory for the decoders (and uninstalls it on destruction).
    void install();

    // Refuses the request that comes after `n` more successful ones; -1: never.
    void fail_after(long n) { failAfter_ = n; }
    // Moves every array body at every allocation and collection.
    void set_moving(bool moving) { moving_ = moving; }

    // An array holding a copy of data, outside the accounting and the refusals.
    ImgRef make_array(const void* data, std::size_t n);
    ImgRef make_array(const std::vector<std::uint8_t>& data) {
        return make_array(data.data(), data.size());
    }
    std::vector<std::uint8_t> contents(ImgRef array);
    // Frees the arrays made since array_count() answered `from`, as a collection would once
    // nothing refers to them (their references must not be used again); for benchmarks,
    // which would otherwise keep every array they ever decoded.
    std::size_t array_count() const { return arrays_.size(); }
    void drop_arrays(std::size_t from);
    bool is_system(ImgRef array) const;

    std::size_t scratch_blocks() const { return scratch_.size(); }
    long requests() const { return requests_; }
    long collections() const { return collections_; }
    std::size_t in_use() const { return used_; }

    std::uintptr_t scratch_mark() override { return scratch_.size(); }
    void scratch_release(std::uintptr_t mark) override;
    void* scratch_alloc(std::size_t n) override;
    ImgRef new_byte_array(std::size_t n) override { return allocate(n, false); }
    ImgRef alloc_sys_bytes(std::size_t n) override { return allocate(n, true); }
    std::uint8_t* bytes(ImgRef array) override;
    std::uint32_t length(ImgRef array) override;
    std::size_t free_gap() override { return limit_ - used_; }
    void collect() override;

private:
    struct Array {
        std::unique_ptr<std::uint8_t[]> data;
        std::uint32_t length;
        bool system;
        bool counted = true; // in in_use(); arrays of make_array are not
    };
    struct Block {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t size;
    };

    bool admit(std::size_t n);
    ImgRef allocate(std::size_t n, bool system);
    Array& find(ImgRef array);
    const Array& find(ImgRef array) const;
    void move_all();

    std::size_t limit_;
    std::size_t used_ = 0;
    long failAfter_ = -1;
    bool moving_ = false;
    long requests_ = 0;
    long collections_ = 0;
    std::vector<Array> arrays_;
    std::vector<Block> scratch_;
};
