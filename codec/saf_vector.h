// Vector shapes of SAF frames, drawn on 8-bit frames (one palette index or RGB332 value per
// byte). Every pixel write outside the frame is skipped, so callers need not clip.
#pragma once

#include <cstdint>

struct Frame8 {
    uint8_t* pixels;
    int width;
    int height;

    void plot(int x, int y, uint8_t colour) const {
        if (static_cast<unsigned>(x) < static_cast<unsigned>(width) &&
            static_cast<unsigned>(y) < static_cast<unsigned>(height))
            pixels[y * width + x] = colour;
    }
};

void saf_thin_line(const Frame8& f, int x0, int y0, int x1, int y1, uint8_t colour);
// Answers 1 (and draws nothing) for a width of 0, else 0.
int saf_wide_line(const Frame8& f, int x0, int y0, int x1, int y1, int width, uint8_t colour,
                  int roundCap);
// Angles are in 1/256 turn from +x toward +y; start = end = 0 draws the whole ellipse.
void saf_ellipse(const Frame8& f, int cx, int cy, int rx, int ry, int start, int end, int width,
                 uint8_t outline, uint8_t fill, int noFill);
void saf_rectangle(const Frame8& f, int x0, int y0, int x1, int y1, int width, uint8_t outline,
                   uint8_t fill, int noFill);
void saf_polygon(const Frame8& f, int n, const uint8_t* xs, const uint8_t* ys, int width,
                 uint8_t outline, uint8_t fill, int noFill);
void saf_polyline(const Frame8& f, int n, const uint8_t* xs, const uint8_t* ys, int width,
                  uint8_t colour);
void saf_half_plane(const Frame8& f, int x0, int y0, int x1, int y1, uint8_t colour);
void saf_fill_outside_ellipse(const Frame8& f, int cx, int cy, int rx, int ry, uint8_t colour);

// Mixes `count` RGB332 pixels of `src` into `dst` at blend level 0..255; with `keyed`,
// source pixels equal to `transparent` leave the destination as it is.
void saf_blend_rgb332(const uint8_t* src, uint8_t* dst, uint32_t count, int level, bool keyed,
                      uint8_t transparent);

// The index of the palette entry nearest (by summed channel differences) to r, g, b.
int saf_nearest_colour(const uint8_t* palette, int r, int g, int b);
