#include "graphics/gif.h"

// Kept as the handset shows GIFs: disposal 2 clears the whole screen to white before its
// frame is drawn, and the loop count is read again with every pass, so that only a count of
// 1 ever ends an animation.

#include <algorithm>
#include <cstring>

namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kTableEntries = 4097; // 4096 codes and the slot past them that a full table reuses
// The largest frame decoded into one block of indices; larger ones go row by row.
constexpr std::int64_t kMaxFrameBlock = std::int64_t{1} << 26;

// The decoder's tables: one scratch block per call.
struct LzwTables {
    std::uint16_t prefix[kTableEntries];
    std::uint8_t suffix[kTableEntries];
    std::uint8_t stack[kTableEntries];
};

struct Descriptor {
    std::int32_t left, top, width, height;
    int packed;
};

// What the extensions before one image say about it.
struct FrameControl {
    std::int32_t transparent = -1;
    std::int32_t delay = 0; // hundredths of a second
    int disposal = 0;
};

constexpr std::uint32_t le16(const std::uint8_t* p) {
    return p[0] | p[1] << 8;
}

bool read_colour_table(ImageStream* s, int entries, std::uint32_t* rgb) {
    std::uint8_t buf[3 * 256];
    if (s->read(buf, 3 * entries) < 3 * entries) return false;
    for (int i = 0; i < entries; ++i) {
        rgb[i] = std::uint32_t{buf[3 * i]} << 16 | buf[3 * i + 1] << 8 | buf[3 * i + 2];
    }
    return true;
}

// Without a global table: grey ramps for 2, 4 and 16 entries, 3-3-2 colour for 256.
void default_palette(int entries, std::uint32_t* rgb) {
    if (entries == 2 || entries == 4 || entries == 16) {
        std::uint32_t step = 0xFFFFFF / static_cast<std::uint32_t>(entries - 1);
        for (int i = 0; i < entries; ++i) rgb[i] = step * static_cast<std::uint32_t>(i);
    } else if (entries == 256) {
        static constexpr std::uint8_t ramp8[] = {0x00, 0x24, 0x48, 0x6D, 0x91, 0xB6, 0xDA, 0xFF};
        static constexpr std::uint8_t ramp4[] = {0x00, 0x55, 0xAA, 0xFF};
        for (int i = 0; i < 256; ++i) {
            rgb[i] = std::uint32_t{ramp8[i >> 5]} << 16 | ramp8[(i >> 2) & 7] << 8 | ramp4[i & 3];
        }
    }
}

// Sub-blocks until a size of 0; false when the data ends first.
bool skip_sub_blocks(ImageStream* s) {
    for (;;) {
        int size = s->getc();
        if (size < 0) return false;
        if (size == 0) return true;
        if (s->skip(size) < size) return false;
    }
}

// The variable-width codes of the image data, least significant bit first, across
// sub-blocks.
class CodeReader {
public:
    explicit CodeReader(ImageStream* s) : s_(s) {}

    // The next code of `bits` bits, or -1 when the data ends (a size of 0 or a short read).
    int next(int bits) {
        while (count_ < bits) {
            if (pos_ == len_ && !refill()) return -1;
            buffer_ |= std::uint32_t{block_[pos_++]} << count_;
            count_ += 8;
        }
        int code = static_cast<int>(buffer_ & ((1u << bits) - 1));
        buffer_ >>= bits;
        count_ -= bits;
        return code;
    }

    // Skips what is left of the image data up to and with its terminator: encoders may
    // end the codes anywhere inside the last sub-block.
    void finish() {
        if (!terminated_) skip_sub_blocks(s_);
    }

private:
    bool refill() {
        if (terminated_) return false;
        int size = s_->getc();
        if (size <= 0) {
            terminated_ = size == 0;
            return false;
        }
        len_ = s_->read(block_, size);
        pos_ = 0;
        if (len_ < size) {
            terminated_ = true; // the file ends here: nothing is left to skip
            return false;
        }
        return true;
    }

    ImageStream* s_;
    std::uint8_t block_[255];
    int len_ = 0, pos_ = 0;
    std::uint32_t buffer_ = 0;
    int count_ = 0;
    bool terminated_ = false;
};

// The rows of a frame in the order the data gives them: top to bottom, or the four
// interlace passes.
class RowOrder {
public:
    RowOrder(std::int32_t height, bool interlaced)
        : height_(height), interlaced_(interlaced), done_(height <= 0) {}
    bool done() const { return done_; }
    std::int32_t row() const { return row_; }
    void advance() {
        static constexpr int start[] = {0, 4, 2, 1};
        static constexpr int step[] = {8, 8, 4, 2};
        if (!interlaced_) {
            done_ = ++row_ >= height_;
            return;
        }
        row_ += step[pass_];
        while (row_ >= height_) {
            if (++pass_ == 4) {
                done_ = true;
                return;
            }
            row_ = start[pass_];
        }
    }

private:
    std::int32_t height_;
    bool interlaced_;
    bool done_;
    std::int32_t row_ = 0;
    int pass_ = 0;
};

// Stores one decoded row of indices: straight into the sink's display pixels when there is
// no transparent index to mask, else through the sink's row call.
void put_row(ImageSink* sink, const Descriptor& d, std::int32_t y, const std::uint8_t* indices) {
    if (sink->transparent == -1 && d.left >= 0) {
        std::int32_t count;
        std::uint16_t* px = sink->pixelRow(d.top + y, &count);
        if (!px) return;
        std::int32_t n = std::min<std::int32_t>(d.width, count - d.left);
        static const std::uint16_t kBlack[256] = {};
        const std::uint16_t* palette = sink->palette ? sink->palette : kBlack;
        for (std::int32_t i = 0; i < n; ++i) px[d.left + i] = palette[indices[i]];
        return;
    }
    sink->putIndexedRows(d.left, d.top + y, d.width, 1, indices, d.width);
}

// Decodes the LZW codes of one frame row by row, each string unwound through the prefix
// chain.
int decode_rows(ImageStream* s, ImageSink* sink, LzwTables* t, const Descriptor& d,
                ScratchScope& scratch, int minBits) {
    auto* row = scratch.alloc_array<std::uint8_t>(static_cast<std::size_t>(d.width) + 1);
    if (!row) return kImageFailed;

    const int clear = 1 << minBits;
    const int end = clear + 1;
    for (int i = 0; i < clear; ++i) t->suffix[i] = static_cast<std::uint8_t>(i);
    int bits = minBits + 1;
    int next = clear + 2;
    int limit = 1 << bits;
    int prev = -1; // no previous code: the next code starts the table anew
    std::uint8_t first = 0;

    CodeReader codes(s);
    RowOrder rows(d.width > 0 ? d.height : 0, (d.packed & 0x40) != 0);
    std::int32_t x = 0;
    while (!rows.done()) {
        int code = codes.next(bits);
        if (code < 0) return kImageNotThisFormat;
        if (code == clear) {
            bits = minBits + 1;
            limit = 1 << bits;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) break;
        int sp = 0;
        int c = code;
        if (prev < 0) {
            if (code >= clear) break; // a first code must be a literal
        } else if (code > next) {
            break;
        } else if (code == next) {
            // Not yet in the table: the previous string and its own first byte.
            t->stack[sp++] = first;
            c = prev;
        }
        while (c > end) {
            if (sp >= kTableEntries) return kImageNotThisFormat;
            t->stack[sp++] = t->suffix[c];
            c = t->prefix[c];
        }
        if (c >= clear || sp >= kTableEntries) return kImageNotThisFormat;
        first = static_cast<std::uint8_t>(c);
        t->stack[sp++] = first;

        if (prev >= 0) {
            t->prefix[next] = static_cast<std::uint16_t>(prev);
            t->suffix[next] = first;
            if (next < kTableEntries - 1) ++next;
            if (next >= limit && bits < kMaxCodeBits) {
                ++bits;
                limit <<= 1;
            }
        }
        prev = code;

        while (sp > 0) {
            std::int32_t n = std::min<std::int32_t>(sp, d.width - x);
            for (std::int32_t i = 0; i < n; ++i) row[x + i] = t->stack[sp - 1 - i];
            sp -= n;
            x += n;
            if (x == d.width) {
                put_row(sink, d, rows.row(), row);
                x = 0;
                rows.advance();
                if (rows.done()) break;
            }
        }
    }
    codes.finish();
    return kImageFrame;
}

// Decodes the LZW codes of one frame into a block holding the whole frame's indices in the
// order the rows come. A code's string is the previous code's string and one byte more, and
// that previous string already stands in the block, so every table entry is a place and a
// length there and a string is copied rather than unwound through the prefix chain. The
// same results as decode_rows, which runs where the heap has no room to spare for the block.
int decode_frame(ImageStream* s, ImageSink* sink, LzwTables* t, const Descriptor& d,
                 std::uint32_t* start, std::uint8_t* out, std::int64_t frameSize, int minBits) {
    // Per code: where its string starts in the block (start), and its length.
    std::uint16_t* length = t->prefix;
    const int clear = 1 << minBits;
    const int end = clear + 1;
    int bits = minBits + 1;
    int next = clear + 2;
    int limit = 1 << bits;
    int prev = -1; // no previous code: the next code starts the table anew
    std::int64_t prevStart = 0;
    unsigned prevLength = 0;

    CodeReader codes(s);
    RowOrder rows(d.width > 0 ? d.height : 0, (d.packed & 0x40) != 0);
    std::int64_t pos = 0, rowEnd = d.width; // the block's fill, and the end of the next row
    while (!rows.done()) {
        int code = codes.next(bits);
        if (code < 0) return kImageNotThisFormat;
        if (code == clear) {
            bits = minBits + 1;
            limit = 1 << bits;
            next = clear + 2;
            prev = -1;
            continue;
        }
        if (code == end) break;
        unsigned n;
        if (code < clear) {
            out[pos] = static_cast<std::uint8_t>(code);
            n = 1;
        } else if (prev < 0 || code > next) {
            break; // a first code must be a literal; a code past the table ends the frame
        } else {
            // Known, or (code == next) the previous string and its own first byte.
            std::int64_t from = code == next ? prevStart : start[code];
            n = code == next ? prevLength + 1 : length[code];
            if (n > kTableEntries) return kImageNotThisFormat;
            // Words from the earlier string; what they carry past it is overwritten later.
            for (unsigned i = 0; i < n; i += 8) {
                std::uint64_t w;
                std::memcpy(&w, out + from + i, 8);
                std::memcpy(out + pos + i, &w, 8);
            }
            if (code == next) out[pos + n - 1] = out[prevStart];
        }
        if (prev >= 0 && next < kTableEntries) {
            start[next] = static_cast<std::uint32_t>(prevStart);
            length[next] = static_cast<std::uint16_t>(prevLength + 1);
            if (next < kTableEntries - 1) ++next;
            if (next >= limit && bits < kMaxCodeBits) {
                ++bits;
                limit <<= 1;
            }
        }
        prev = code;
        prevStart = pos;
        prevLength = n;
        pos += n;
        while (pos >= rowEnd && !rows.done()) {
            put_row(sink, d, rows.row(), out + rowEnd - d.width);
            rows.advance();
            rowEnd += d.width;
        }
        if (pos > frameSize) pos = frameSize; // the last string's bytes past the frame
    }
    codes.finish();
    return kImageFrame;
}

// Decodes the LZW image data of one frame into the sink. 0 when the frame is done (also
// when a code the table does not hold ends it early: what was decoded stays), -1 out of
// memory, -2 broken data.
int decode_image_data(ImageStream* s, ImageSink* sink, LzwTables* t, const Descriptor& d,
                      ScratchScope& scratch) {
    int minBits = s->getc();
    // Codes are at most 12 bits, so the literals take at most 11.
    if (minBits < 0 || minBits >= kMaxCodeBits) return kImageNotThisFormat;
    // The whole frame's block, with room for the words a string copy carries past the
    // frame's end (a string is at most a table's length). It is asked for only where the heap
    // has room to spare, so that a frame that decodes row by row in a tight heap still does;
    // a refusal of it, like any other, ends the call.
    const std::int64_t frameSize = std::int64_t{d.width} * d.height;
    const std::int64_t blockBytes = frameSize + kTableEntries + 8 + 4 * kTableEntries;
    if (frameSize > 0 && frameSize <= kMaxFrameBlock &&
        img_memory().free_gap() >= static_cast<std::size_t>(2 * blockBytes)) {
        auto* start = scratch.alloc_array<std::uint32_t>(kTableEntries);
        auto* out = start ? scratch.alloc_array<std::uint8_t>(
                                static_cast<std::size_t>(frameSize + kTableEntries + 8))
                          : nullptr;
        if (!out) return kImageFailed;
        return decode_frame(s, sink, t, d, start, out, frameSize, minBits);
    }
    return decode_rows(s, sink, t, d, scratch, minBits);
}

// Reads the extension after its 0x21 introducer.
int read_extension(ImageStream* s, ImageSink* sink, FrameControl* fc) {
    int label = s->getc();
    if (label == 0xF9) {
        int size = s->getc();
        if (size != 4) {
            // The terminator that follows is then taken as the next block: broken.
            s->skip(size);
            return kImageFrame;
        }
        std::uint8_t b[5];
        if (s->read(b, 5) < 5) return kImageNotThisFormat;
        fc->disposal = (b[0] >> 2) & 7;
        fc->delay = static_cast<std::int32_t>(le16(b + 1));
        if (b[0] & 1) fc->transparent = b[3];
        return kImageFrame;
    }
    if (label == 0xFF) {
        for (;;) {
            int size = s->getc();
            if (size < 0) return kImageNotThisFormat;
            if (size == 0) return kImageFrame;
            if (size != 11) {
                if (s->skip(size) < size) return kImageNotThisFormat;
                continue;
            }
            std::uint8_t id[11];
            if (s->read(id, 11) < 11) return kImageNotThisFormat;
            if (std::memcmp(id, "NETSCAPE2.0", 11) != 0) continue;
            size = s->getc();
            if (size < 0) return kImageNotThisFormat;
            if (size == 0) return kImageFrame;
            if (size != 3) {
                if (s->skip(size) < size) return kImageNotThisFormat;
                continue;
            }
            std::uint8_t loop[3];
            if (s->read(loop, 3) < 3 || loop[0] != 1) return kImageNotThisFormat;
            sink->loopCount = static_cast<std::int32_t>(le16(loop + 1));
        }
    }
    if (label < 0) return kImageNotThisFormat;
    return skip_sub_blocks(s) ? kImageFrame : kImageNotThisFormat;
}

// The end of a pass: start over from the file's start, counting the loops down. The last
// frame's delay is reported also when the animation ends with it.
int end_of_pass(ImageStream* s, ImageSink* sink, const FrameControl& fc) {
    s->seek(0);
    sink->delay = 10 * fc.delay;
    if (sink->loopCount > 0 && sink->loopCount-- == 1) return kImageFinished;
    return kImageFrame;
}

} // namespace

int img_gif_decode(ImageStream* s, ImageSink* sink) {
    ScratchScope scratch;
    std::int32_t noted = -1;
    if (sink->moreFrames) {
        noted = s->tell();
        s->seek(0);
    }

    std::uint8_t screen[13];
    if (s->read(screen, 13) < 13 ||
        (std::memcmp(screen, "GIF87a", 6) != 0 && std::memcmp(screen, "GIF89a", 6) != 0)) {
        return kImageNotThisFormat;
    }
    // Taken once the file is known to be a GIF, so that another format's file is never
    // refused for want of this block.
    auto* tables = static_cast<LzwTables*>(scratch.calloc(sizeof(LzwTables)));
    if (!tables) return kImageFailed;
    sink->width = static_cast<std::int32_t>(le16(screen + 6));
    sink->height = static_cast<std::int32_t>(le16(screen + 8));
    std::uint32_t palette[256] = {};
    int entries = 1 << ((screen[10] & 7) + 1);
    if (screen[10] & 0x80) {
        if (!read_colour_table(s, entries, palette)) return kImageNotThisFormat;
    } else {
        default_palette(entries, palette);
    }
    if (noted > 0) s->seek(noted);

    FrameControl fc;
    for (;;) {
        int c = s->getc();
        if (c == 0x21) {
            if (int r = read_extension(s, sink, &fc); r != kImageFrame) return r;
            continue;
        }
        if (c == 0x3B) {
            // A file that ends before any image has nothing to show.
            if (!sink->pixels) return kImageNotThisFormat;
            return end_of_pass(s, sink, fc);
        }
        if (c != 0x2C) return kImageNotThisFormat;

        std::uint8_t b[9];
        if (s->read(b, 9) < 9) return kImageNotThisFormat;
        Descriptor d{static_cast<std::int32_t>(le16(b)), static_cast<std::int32_t>(le16(b + 2)),
                     static_cast<std::int32_t>(le16(b + 4)), static_cast<std::int32_t>(le16(b + 6)),
                     b[8]};
        if (d.packed & 0x80) {
            if (!read_colour_table(s, 1 << ((d.packed & 7) + 1), palette)) {
                return kImageNotThisFormat;
            }
        }
        if (!img_sink_ensure_pixels(sink, sink->width, sink->height) ||
            !img_sink_set_palette(sink, palette, 256) ||
            !img_sink_set_transparent(sink, fc.transparent)) {
            return kImageFailed;
        }
        // Disposal "restore to background" applies before this frame: the handset clears
        // to white.
        if (fc.disposal == 2) sink->fill(0xFFFFFF);
        if (int r = decode_image_data(s, sink, tables, d, scratch); r != kImageFrame) return r;

        c = s->getc();
        // Another frame: an extension, or (GIF87a animations) an image right away.
        if (c == 0x21 || c == 0x2C) {
            sink->moreFrames = 1;
            sink->delay = 10 * fc.delay;
            s->seek(s->tell() - 1);
            return kImageFrame;
        }
        if (c == 0x3B || c < 0) return end_of_pass(s, sink, fc);
        return kImageNotThisFormat;
    }
}
