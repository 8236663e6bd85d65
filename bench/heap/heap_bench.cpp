// Full collections of a full default heap of small objects, and the allocation rate against a
// plain bump allocator.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/gc.h"
#include "vm/heap.h"
#include "vm/interned_names.h"
#include "vm/loader.h"
#include "vm/resolve.h"

const ClassImage& builtinClassImage();

namespace {

void boot() {
    vmClassImage = &builtinClassImage();
    setHeapSize(512 * 1024);
    rvk_heapInit();
    internInit(vmClassImage->names, vmClassImage->keys);
    resetLoaderHooks();
    rvk_classInit();
}

Slot* rootStatic() {
    return rvk_findField(vmClassShared, "[Lorg/kwis/msf/core/Shared;+shBuf")->address;
}

// Fills the heap with 16-byte int arrays, all reachable from one static array when `live`.
void fill(bool live) {
    ClassSlot* objects = nullptr;
    rvk_loadClass(&objects, "[Ljava/lang/Object;");
    uint32_t count = vmHeap.freeCount - 16;
    Ref root = live ? rvk_newArray(objects, int32_t(count)) : 0;
    *rootStatic() = root;
    for (uint32_t i = 0; i < count; i++) {
        Ref r = rvk_newArray(primitiveArrayClasses[10], 2);
        if (!r) {
            break;
        }
        if (live) {
            arrayElements<Ref>(root)[i] = r;
        }
    }
}

void BM_FullCollectionAllLive(benchmark::State& state) {
    boot();
    fill(true);
    for (auto _ : state) {
        rvk_gc();
    }
    state.counters["objects"] = double(vmHeap.handleCount - vmHeap.freeCount);
}

void BM_FullCollectionAllDead(benchmark::State& state) {
    boot();
    for (auto _ : state) {
        state.PauseTiming();
        fill(false);
        state.ResumeTiming();
        rvk_gc();
    }
}

// Objects a timed batch allocates: the heap's free handles after a collection, less a few, so
// that the timed loop never collects.
uint32_t collectForBatch() {
    rvk_gc();
    return vmHeap.freeCount - 64;
}

// Times batches of `make()`; `prepare()`, untimed, readies the heap and gives the batch size.
template <typename Prepare, typename Make>
void allocateBatches(benchmark::State& state, Prepare prepare, Make make) {
    uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        uint32_t batch = prepare();
        state.ResumeTiming();
        for (uint32_t i = 0; i < batch; i++) {
            benchmark::DoNotOptimize(make());
        }
        n += batch;
    }
    state.SetItemsProcessed(int64_t(n));
}

void BM_AllocateSmallObjects(benchmark::State& state) {
    boot();
    ClassSlot* ints = primitiveArrayClasses[10];
    allocateBatches(state, collectForBatch, [ints] { return rvk_newArray(ints, 2); });
}

void BM_AllocateSmallInstances(benchmark::State& state) {
    boot();
    allocateBatches(state, collectForBatch, [] { return rvk_newObject(vmClassObject); });
}

// Rounds of random deaths and refills scatter the allocation order over the handle table, so
// that the free list a collection leaves jumps about the table as in a long-running program.
void scatterHandles() {
    ClassSlot* objects = nullptr;
    rvk_loadClass(&objects, "[Ljava/lang/Object;");
    ClassSlot* ints = primitiveArrayClasses[10];
    uint32_t count = collectForBatch();
    Ref root = rvk_newArray(objects, int32_t(count));
    *rootStatic() = root;
    std::mt19937 random(1);
    for (int round = 0; round < 8; round++) {
        for (uint32_t i = 0; i < count; i++) {
            if (!arrayElements<Ref>(root)[i]) {
                Ref r = rvk_newArray(ints, 2);
                arrayElements<Ref>(root)[i] = r;
            }
        }
        for (uint32_t i = 0; i < count; i++) {
            if (random() & 1) {
                arrayElements<Ref>(root)[i] = 0;
            }
        }
        rvk_gc();
    }
    *rootStatic() = 0;
}

void BM_AllocateSmallObjectsScattered(benchmark::State& state) {
    boot();
    scatterHandles();
    ClassSlot* ints = primitiveArrayClasses[10];
    allocateBatches(state, collectForBatch, [ints] { return rvk_newArray(ints, 2); });
}

// What the heap's allocator does less its handles: state in a global, a room check against
// the limit, the size and header from the class, header and length stored, a 32-bit offset
// returned. The block is zeroed once and only headers and lengths are written to it, as the
// heap's free gap is kept zeroed.
struct BumpHeap {
    uint8_t* base = nullptr;
    uint32_t top = 0;
    uint32_t limit = 0;
};
BumpHeap bump;

inline uint32_t bumpNewArray(ClassSlot* arrayClass, int32_t length) {
    ClassInfo* info = arrayClass->info;
    bool references = info->elementClass != nullptr;
    uint64_t element = references ? 4 : info->instanceSize;
    uint64_t n = (kArrayHeaderBytes + uint64_t(uint32_t(length)) * element + 3) & ~uint64_t(3);
    uint32_t at = bump.top;
    if (at + n > bump.limit) {
        return 0;
    }
    bump.top = at + uint32_t(n);
    auto* body = reinterpret_cast<uint32_t*>(bump.base + at);
    body[0] =
        makeHeader(arrayClass->index, references ? KIND_REFERENCE_ARRAY : KIND_PRIMITIVE_ARRAY);
    body[1] = uint32_t(length);
    return at;
}

void BM_BumpAllocatorBaseline(benchmark::State& state) {
    boot();
    ClassSlot* ints = primitiveArrayClasses[10];
    std::vector<uint8_t> block(512 * 1024);
    bump.base = block.data();
    bump.limit = uint32_t(block.size());
    uint32_t batch = collectForBatch(); // the same batch as the heap's
    allocateBatches(
        state,
        [batch] {
            bump.top = 0;
            return batch;
        },
        [ints] { return bumpNewArray(ints, 2); });
}

BENCHMARK(BM_FullCollectionAllLive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullCollectionAllDead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllocateSmallObjects);
BENCHMARK(BM_AllocateSmallInstances);
BENCHMARK(BM_AllocateSmallObjectsScattered);
BENCHMARK(BM_BumpAllocatorBaseline);

} // namespace

BENCHMARK_MAIN();
