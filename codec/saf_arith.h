// Adaptive range decoder of SAF objects whose compression byte is 0: order-1, order-0 and
// flat models reached through escapes, and a run rule for long stretches of equal bytes.
#pragma once

#include <cstdint>

// What the object decoder wants next.
struct ArithRequest {
    int kind;        // 0 done, 1 read `length` bytes at `offset`, 2 call again, -1 failed
    uint32_t offset; // from the start of the object's data
    uint32_t length;
};

constexpr uint32_t kArithContextBytes = 128 * 260;
constexpr uint32_t kArithWindow = 2000;

// Points the 128 context tables into `aux`: 0, or 1 when it is too small (no tables).
int arith_bind_contexts(uint8_t* aux, uint32_t size);

// Back to the first state, before each object.
void saf_arith_restart();

// One step of the object decoder. `input` holds the `count` bytes the last request asked
// for; the object's `size` bytes of pixels go to `pixels`; `*written` receives the bytes
// written so far. A stream that would write past the object, or that needs bytes past
// the end of its data, fails (kind -1).
void saf_arith_decode_object(const uint8_t* input, uint32_t count, uint8_t* pixels, uint32_t size,
                             uint32_t* written, ArithRequest* request);
