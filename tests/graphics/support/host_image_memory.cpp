/*
 * Backs the image decoders' memory interface with host vectors: arrays are named by index-based
 * references, and scratch blocks form a stack. Scratch and decoder array requests go through one
 * admission step, which counts them, applies the planned refusal and the limit, and moves existing
 * bodies when moving is on. Input arrays from make_array bypass that step. A bad reference or a
 * release above the stack top aborts the process.
 */
#include "tests/graphics/support/host_image_memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// References look like the heap's: multiples of 8, never 0.
constexpr ImgRef ref_of(std::size_t index) {
    // Index 0 gives 8 and index 2 gives 24; find() reverses this with 24 / 8 - 1 = 2.
    return static_cast<ImgRef>((index + 1) * 8);
}

[[noreturn]] void bad_ref(ImgRef ref) {
    std::fprintf(stderr, "HostImageMemory: bad array reference %u\n", ref);
    std::abort();
}

} // namespace

HostImageMemory::HostImageMemory(std::size_t limit) : limit_(limit) {}

HostImageMemory::~HostImageMemory() {
    // A memory installed after this one stays in place.
    if (&img_memory() == this) img_set_memory(nullptr);
}

void HostImageMemory::install() {
    img_set_memory(this);
}

// After fail_after(2), two requests pass and the third is refused, which resets the counter to -1
// so later ones pass again. Moving comes last, so a refused request leaves every body where it
// was.
bool HostImageMemory::admit(std::size_t n) {
    ++requests_;
    if (failAfter_ == 0) {
        failAfter_ = -1;
        return false;
    }
    if (failAfter_ > 0) --failAfter_;
    if (n > limit_ - used_) return false;
    if (moving_) move_all();
    return true;
}

void* HostImageMemory::scratch_alloc(std::size_t n) {
    if (n == 0 || !admit(n)) return nullptr;
    Block b{std::unique_ptr<std::uint8_t[]>(new std::uint8_t[n]), n};
    // Scratch blocks are not zeroed: make that visible.
    std::memset(b.data.get(), 0xA5, n);
    used_ += n;
    scratch_.push_back(std::move(b));
    return scratch_.back().data.get();
}

void HostImageMemory::scratch_release(std::uintptr_t mark) {
    if (mark > scratch_.size()) {
        std::fprintf(stderr, "HostImageMemory: release above the top\n");
        std::abort();
    }
    while (scratch_.size() > mark) {
        used_ -= scratch_.back().size;
        scratch_.pop_back();
    }
}

ImgRef HostImageMemory::allocate(std::size_t n, bool system) {
    if (n > UINT32_MAX || !admit(n)) return 0;
    // One spare byte so that an empty array has a body too.
    // Zeroed once, as the heap zeroes a new array.
    Array a{std::unique_ptr<std::uint8_t[]>(new std::uint8_t[n + 1]), static_cast<std::uint32_t>(n),
            system};
    std::memset(a.data.get(), 0, n + 1);
    used_ += n;
    arrays_.push_back(std::move(a));
    return ref_of(arrays_.size() - 1);
}

ImgRef HostImageMemory::make_array(const void* data, std::size_t n) {
    Array a{std::make_unique<std::uint8_t[]>(n + 1), static_cast<std::uint32_t>(n), false, false};
    if (n) std::memcpy(a.data.get(), data, n);
    arrays_.push_back(std::move(a));
    return ref_of(arrays_.size() - 1);
}

HostImageMemory::Array& HostImageMemory::find(ImgRef array) {
    if (array == 0 || array % 8 != 0 || array / 8 > arrays_.size()) bad_ref(array);
    return arrays_[array / 8 - 1];
}

const HostImageMemory::Array& HostImageMemory::find(ImgRef array) const {
    if (array == 0 || array % 8 != 0 || array / 8 > arrays_.size()) bad_ref(array);
    return arrays_[array / 8 - 1];
}

std::uint8_t* HostImageMemory::bytes(ImgRef array) {
    return find(array).data.get();
}

std::uint32_t HostImageMemory::length(ImgRef array) {
    return find(array).length;
}

std::vector<std::uint8_t> HostImageMemory::contents(ImgRef array) {
    Array& a = find(array);
    return {a.data.get(), a.data.get() + a.length};
}

bool HostImageMemory::is_system(ImgRef array) const {
    return find(array).system;
}

void HostImageMemory::drop_arrays(std::size_t from) {
    while (arrays_.size() > from) {
        // Popping from the back keeps the references below `from` valid, and uncounted arrays were
        // not charged, so nothing is given back for them.
        if (arrays_.back().counted) used_ -= arrays_.back().length;
        arrays_.pop_back();
    }
}

void HostImageMemory::collect() {
    ++collections_;
    if (moving_) move_all();
}

void HostImageMemory::move_all() {
    for (Array& a : arrays_) {
        // Assigning the copy frees the old body, so an address held from before now dangles, while
        // the reference still finds the array.
        auto moved = std::make_unique<std::uint8_t[]>(a.length + 1);
        std::memcpy(moved.get(), a.data.get(), a.length + 1);
        a.data = std::move(moved);
    }
}
