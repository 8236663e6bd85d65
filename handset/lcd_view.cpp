/*
 * Keeps the 32-bit image that the window paints and fills it from the RGB565 LCD buffer.
 * lcdViewAttach registers windowBlit with the LCD service and sizes g_view; a flush then reaches
 * lcdBlit, which clips the rectangle, converts it row by row with lcdConvertRow and calls the
 * repaint hook. Writes to g_view happen under the global lock, but the getters take no lock, so
 * their caller must hold it for as long as it reads the pixels.
 */
#include "handset/lcd_view.h"

#include "port/global_lock.h"

#include <algorithm>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

struct LcdView {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
    LcdRepaintHook hook = nullptr;
    void* context = nullptr;
};

LcdView g_view;

} // namespace

void lcdConvertRow(const uint16_t* src, uint32_t* dst, int32_t n, bool dim) {
    int32_t i = 0;
#if defined(__SSE2__)
    const __m128i mask5 = _mm_set1_epi16(0x1F), mask6 = _mm_set1_epi16(0x3F);
    const __m128i alpha = _mm_set1_epi16(static_cast<short>(0xFF00));
    // floor(x / 5) for 16-bit x is the high half of x * 0xCCCD, shifted right by 2.
    const __m128i fifth = _mm_set1_epi16(static_cast<short>(0xCCCD));
    // Eight pixels a turn, loaded and stored unaligned because a clipped row can start at any
    // column. The plain loop below takes the rest: n = 20 gives two turns and four single pixels.
    for (; i + 8 <= n; i += 8) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        __m128i r = _mm_srli_epi16(p, 11);
        __m128i g = _mm_and_si128(_mm_srli_epi16(p, 5), mask6);
        __m128i b = _mm_and_si128(p, mask5);
        // The top bits are repeated in the low ones, so 31 becomes 248 | 7 = 255 and full white
        // stays full.
        r = _mm_or_si128(_mm_slli_epi16(r, 3), _mm_srli_epi16(r, 2));
        g = _mm_or_si128(_mm_slli_epi16(g, 2), _mm_srli_epi16(g, 4));
        b = _mm_or_si128(_mm_slli_epi16(b, 3), _mm_srli_epi16(b, 2));
        if (dim) {
            // Same result as lcdDim: 255 * 4 = 1020, whose product has the high half 816, and 816
            // >> 2 = 204.
            r = _mm_srli_epi16(_mm_mulhi_epu16(_mm_slli_epi16(r, 2), fifth), 2);
            g = _mm_srli_epi16(_mm_mulhi_epu16(_mm_slli_epi16(g, 2), fifth), 2);
            b = _mm_srli_epi16(_mm_mulhi_epu16(_mm_slli_epi16(b, 2), fifth), 2);
        }
        __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
        __m128i ar = _mm_or_si128(alpha, r);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_unpacklo_epi16(gb, ar));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4), _mm_unpackhi_epi16(gb, ar));
    }
#endif
    for (; i < n; ++i) dst[i] = lcdPixelToRgb32(src[i], dim);
}

void lcdBlit(const void* pixels, int32_t bytesPerLine, int32_t x, int32_t y, int32_t width,
             int32_t height) {
    osDepLock();
    LcdView& v = g_view;
    if (!v.hook || !pixels || bytesPerLine != v.width * 2) {
        osDepUnlock();
        return;
    }
    // A rectangle reaching outside the LCD is cut to it.
    int64_t x0 = std::max<int64_t>(x, 0), y0 = std::max<int64_t>(y, 0);
    // Summed in 64 bits so that x + width cannot overflow; x = -10 with width 30 leaves columns 0
    // to 19.
    int64_t x1 = std::min<int64_t>(int64_t{x} + width, v.width);
    int64_t y1 = std::min<int64_t>(int64_t{y} + height, v.height);
    bool dim = !lcdBacklightOn();
    auto* base = static_cast<const uint8_t*>(pixels);
    for (int64_t row = y0; row < y1 && x0 < x1; ++row) {
        auto* src = reinterpret_cast<const uint16_t*>(base + row * bytesPerLine) + x0;
        lcdConvertRow(src, v.pixels.data() + row * v.width + x0, static_cast<int32_t>(x1 - x0),
                      dim);
    }
    v.hook(v.context);
    osDepUnlock();
}

namespace {

void windowBlit(const uint16_t* pixels, int32_t bytesPerLine, int32_t x, int32_t y, int32_t w,
                int32_t h) {
    lcdBlit(pixels, bytesPerLine, x, y, w, h);
}

} // namespace

void lcdViewAttach(int32_t width, int32_t height, LcdRepaintHook hook, void* context) {
    // From now on the LCD's flushes show here.
    lcdSetBlitHook(windowBlit);
    osDepLock();
    g_view.width = std::max(width, 0);
    g_view.height = std::max(height, 0);
    g_view.pixels.assign(static_cast<size_t>(g_view.width) * static_cast<size_t>(g_view.height),
                         0xFFFFFFFFu);
    g_view.hook = hook;
    g_view.context = context;
    osDepUnlock();
}

void lcdViewDetach() {
    osDepLock();
    // With the hook gone lcdBlit returns early, although windowBlit stays registered.
    g_view = LcdView{};
    osDepUnlock();
}

const uint32_t* lcdViewPixels() {
    return g_view.pixels.data();
}
int32_t lcdViewWidth() {
    return g_view.width;
}
int32_t lcdViewHeight() {
    return g_view.height;
}
