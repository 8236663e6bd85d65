// Full collections of a full default heap of small objects, and the allocation rate against a
// plain bump allocator.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "vm/classes.h"
#include "vm/core.h"
#include "vm/gc.h"
#include "vm/heap.h"
#include "vm/intern.h"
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

void BM_AllocateSmallObjects(benchmark::State& state) {
    boot();
    ClassSlot* ints = primitiveArrayClasses[10];
    uint64_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rvk_gc();
        uint32_t batch = vmHeap.freeCount - 64;
        state.ResumeTiming();
        for (uint32_t i = 0; i < batch; i++) {
            benchmark::DoNotOptimize(rvk_newArray(ints, 2));
        }
        n += batch;
    }
    state.SetItemsProcessed(int64_t(n));
}

void BM_BumpAllocatorBaseline(benchmark::State& state) {
    std::vector<uint8_t> block(512 * 1024);
    uint64_t n = 0;
    for (auto _ : state) {
        size_t top = 0;
        uint32_t batch = 8000;
        for (uint32_t i = 0; i < batch; i++) {
            uint8_t* p = block.data() + top;
            top += 16;
            std::memset(p, 0, 16);
            reinterpret_cast<uint32_t*>(p)[1] = 2;
            benchmark::DoNotOptimize(p);
        }
        n += batch;
    }
    state.SetItemsProcessed(int64_t(n));
}

BENCHMARK(BM_FullCollectionAllLive)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullCollectionAllDead)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AllocateSmallObjects);
BENCHMARK(BM_BumpAllocatorBaseline);

} // namespace

BENCHMARK_MAIN();
