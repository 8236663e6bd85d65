/*
 * Opens an SIS or SAF image held in memory and writes the requested frames into one block owned by
 * the caller. SIS data goes straight to sis_read_header and sis_decode. The SAF parser runs in
 * steps: it reports an event through saf_host_callback, which serves reads and stores a
 * continuation that a loop here then calls. Image, buffers and progress flags share one state, the
 * parser's last report sits in host, and sis_open resets both, so buffers must be set after it.
 * The first SAF decode runs a full pass, whose result later decodes reuse until image or buffers
 * change.
 */
#include "codec/sis_codec.h"

#include "codec/codec_state.h"
#include "codec/lz_inflate.h"
#include "codec/saf_arith.h"
#include "codec/saf_parser.h"
#include "codec/sis_image.h"

#include <cstring>

namespace {

SisDecoderState state;
SisOpenInfo sisInfo; // the open SIS image's header

// What the SAF parser last told its host, and how to resume it.
struct Host {
    // Set to -1 before each parser step, so a step that reports nothing cannot be mistaken for the
    // event before it.
    int event = -1;
    bool failed = false; // a read past the end of the image
    SafContinuation continuation = nullptr;
    uint32_t token = 0;
    // Arrives with kSafFramesReady at the end of the full pass; until then no SAF frame can be
    // composed.
    SafFrameDecoder decoder = nullptr;
    uint32_t decoderToken = 0;
};

Host host;

// Runs inside the parser's own call, so it only copies bytes and stores the continuation.
// driveUntil or saf_prepare resumes the parser after this has returned, which keeps the stack flat
// over a long run of reads.
void saf_host_callback(int event, void*, const void* record) {
    host.event = event;
    switch (event) {
    case kSafRead: {
        const auto* r = static_cast<const SafReadRequest*>(record);
        host.continuation = r->continuation;
        host.token = r->token;
        // Comparing the length with what remains after the offset avoids a sum that could wrap.
        // With 100 bytes of data, offset 90 and length 20, only 10 remain and the read is refused.
        if (r->offset > state.dataSize || r->length > state.dataSize - r->offset) {
            host.failed = true; // a truncated file or a chunk list without an end
            break;
        }
        std::memcpy(r->destination, state.data + r->offset, r->length);
        break;
    }
    case kSafYield: {
        const auto* y = static_cast<const SafYieldRecord*>(record);
        host.continuation = y->continuation;
        host.token = y->token;
        break;
    }
    case kSafFramesReady: {
        const auto* f = static_cast<const SafFrameDecoderRecord*>(record);
        host.decoder = f->entry;
        host.decoderToken = f->token;
        break;
    }
    default: break;
    }
}

// The outcome of driving the parser until it reports `wanted`: true, or false when it
// ended, was cancelled or asked for bytes the image does not have.
bool driveUntil(int wanted) {
    for (;;) {
        // This test must come first: a refused read also leaves the event at kSafRead, and
        // continuing would let the parser work on bytes that were not delivered.
        if (host.failed) {
            saf_reset();
            return false;
        }
        if (host.event == wanted) return true;
        if (host.event != kSafRead && host.event != kSafYield) return false;
        host.event = -1;
        host.continuation(host.token);
    }
}

// Keeps the top three bits of red and green and the top two of blue: (255, 128, 64) becomes 0xE0 |
// 0x10 | 0x01 = 0xF1.
uint8_t rgb332(const uint8_t* rgb) {
    return static_cast<uint8_t>((rgb[0] & 0xE0) | ((rgb[1] >> 5) << 2) | (rgb[2] >> 6));
}

// Palette matching, once the full pass has decoded every object.
void sis_build_remap() {
    if (!state.targetPalette) {
        for (int i = 0; i < 256; i++) state.remap[i] = rgb332(state.palette + 3 * i);
        return;
    }
    // With equal palettes the identity table is needed, not just faster: if a colour occurs twice,
    // the search below would fold both indices into the lower one.
    if (std::memcmp(state.palette, state.targetPalette, sizeof state.palette) == 0) {
        for (int i = 0; i < 256; i++) state.remap[i] = static_cast<uint8_t>(i);
        return;
    }
    for (int i = 0; i < 256; i++) {
        const uint8_t* p = state.palette + 3 * i;
        int best = 0, bestDistance = 1 << 30;
        for (int j = 0; j < 256; j++) {
            const uint8_t* t = state.targetPalette + 3 * j;
            const int dr = p[0] - t[0], dg = p[1] - t[1], db = p[2] - t[2];
            const int distance = dr * dr + dg * dg + db * db;
            // The strict comparison gives ties to the lowest index. The largest possible distance
            // is 3 * 255 * 255 = 195075, below the starting value, so entry 0 is accepted at
            // first.
            if (distance < bestDistance) {
                best = j;
                bestDistance = distance;
            }
        }
        state.remap[i] = static_cast<uint8_t>(best);
    }
}

// Rewrites the decoded pixels in place, so it may run only once per full pass; a second run would
// map indices that are already mapped. The object keys go through the same table to stay in step
// with the pixels.
void sis_remap_pixels() {
    for (uint32_t i = 0; i < state.workUsed; i++) state.work[i] = state.remap[state.work[i]];
    saf_remap_object_keys(state.remap);
}

// One step of the SAF full pass: 1 done, 0 call again, -1 failed.
int saf_prepare() {
    if (state.ready) return 1;
    if (state.fullPassFailed) return -1;
    host.event = -1;
    if (!state.fullPassStarted) {
        state.fullPassStarted = true;
        host.failed = false;
        saf_start_full(nullptr, saf_host_callback);
    } else {
        // Resumes from the read or yield that ended the previous step with answer 0.
        host.continuation(host.token);
    }
    if (host.failed) saf_reset();
    if (host.failed ||
        (host.event != kSafRead && host.event != kSafYield && host.event != kSafFramesReady)) {
        // The failure sticks: later calls return -1 at once until sis_open or sis_set_buffers
        // clears the flag.
        state.fullPassFailed = true;
        return -1;
    }
    if (host.event != kSafFramesReady) return 0;
    state.ready = true;
    // Matching is looked up only here, so changing it after the full pass has no effect until the
    // image is opened again or new buffers are set.
    if (state.matching && state.paletteKind != 0) {
        sis_build_remap();
        sis_remap_pixels();
    }
    return 1;
}

// Bytes, not pixels, per frame: 128 x 64 at kind 2 gives 8192 / 4 = 2048. For SAF, the area limit
// of sis_set_buffers keeps the 32-bit product from overflowing.
uint32_t framePixels(uint32_t width, uint32_t height) {
    switch (state.kind) {
    case 1: return width * height / 8;
    case 2: return width * height / 4;
    case 8: return state.outDepth * width * height / 8;
    default: return 0;
    }
}

struct Shape {
    // `pixels` is the byte size of one frame's pixel data, as framePixels returns it.
    uint32_t n, pixelCode, width, height, pixels;
};

// A non-zero count wins over index. For an image of five frames, index 2 with count 3 gives n = 3,
// index 2 with count 0 gives 1, and index -1 with count 0 gives 5.
bool frameSetShape(int index, int count, Shape* s) {
    int frames = state.kind == 8 ? saf_image().info.frameCount : sisInfo.frameCount;
    if (state.kind != 1 && state.kind != 2 && state.kind != 8) return false;
    if (count < 0 || count > frames || index < -1) return false;
    s->n = static_cast<uint32_t>(count != 0 ? count : index != -1 ? 1 : frames);
    s->pixelCode = state.kind == 1 ? 0 : state.kind;
    s->width = state.kind == 8 ? state.outWidth : static_cast<uint32_t>(sisInfo.width);
    s->height = state.kind == 8 ? state.outHeight : static_cast<uint32_t>(sisInfo.height);
    s->pixels = framePixels(s->width, s->height);
    return true;
}

// The 24 is a 20-byte frame record plus its 4-byte table entry. Two frames of 2048 bytes take 16 +
// 2 * 2072 = 4160. The 64-bit result lets callers detect a set too big for 32 bits.
uint64_t frameSetBytes(const Shape& s) {
    return 16 + uint64_t{s.n} * (s.pixels + 24);
}

// The frame set's header and its table of record offsets.
void sis_build_output_header(uint8_t* out, const Shape& s) {
    const uint32_t total = static_cast<uint32_t>(frameSetBytes(s));
    std::memcpy(out, &total, 4);
    out[4] = static_cast<uint8_t>(s.n);
    out[5] = 0;
    out[6] = static_cast<uint8_t>(s.pixelCode);
    out[7] = 0;
    std::memcpy(out + 8, &s.width, 4);
    std::memcpy(out + 12, &s.height, 4);
    state.headerSize = 16 + 4 * s.n;
    for (uint32_t i = 0; i < s.n; i++) {
        // For two frames of 2048 bytes the header takes 24 bytes, so the records start at 24 and
        // 2092 and the second ends at 4160, the total size.
        const uint32_t at = state.headerSize + i * (s.pixels + 20);
        std::memcpy(out + 16 + 4 * i, &at, 4);
    }
}

// Composes SAF frame `index` behind its record at `record`: 1, or -1 when it fails.
int saf_decode_frame_sync(uint8_t* record, int index) {
    const SafImage& image = saf_image();
    const int32_t delay = index >= 0 && index < kSafMaxFrames ? image.info.delays[index] : 0;
    // The parser's delays are in milliseconds: 500 becomes 2 units of 200 ms here, while sis_open
    // reports it as 5 tenths of a second.
    sis_detail::writeFrameRecord(record, state.outWidth, state.outHeight,
                                 static_cast<uint32_t>(delay / 200));
    if (!host.decoder) return -1;
    // Clears the kSafFrameDone left by the previous frame, which driveUntil would otherwise take
    // as the end of this one.
    host.event = -1;
    host.failed = false;
    host.decoder(index, record + kSisFrameRecord, host.decoderToken);
    return driveUntil(kSafFrameDone) ? 1 : -1;
}

} // namespace

SisDecoderState& sisState() {
    return state;
}

// Keeps only the pointer, so the target palette must stay valid until the full pass has built the
// remap table.
int sis_set_palette_matching(int on, const uint8_t* targetPalette) {
    state.matching = on != 0;
    state.targetPalette = targetPalette;
    return on != 0;
}

int sis_open(const uint8_t* data, uint32_t length, int* frameCount, int* width, int* height,
             int* perFrameDelays, int* delays, int* colourKind, int* bitsPerFrame, int* loop) {
    // Kind 0 makes frameSetShape refuse, so after a failed open the size and decode calls return
    // 0.
    state.kind = 0;
    state.outDepth = 8;
    state.ready = state.auxReady = state.fullPassStarted = state.fullPassFailed = false;
    state.paletteAvailable = true;
    // Each image starts from a clean palette: nothing of the one before leaks into it.
    std::memset(state.palette, 0, sizeof state.palette);
    std::memset(state.remap, 0, sizeof state.remap);
    state.paletteKind = 0;
    state.data = data;
    state.dataSize = data ? length : 0;
    // The buffers of the image before are its caller's to free: a chunk read before the
    // header must not reach them.
    state.work = state.aux = nullptr;
    state.workSize = state.auxSize = state.workUsed = 0;
    arith_bind_contexts(nullptr, 0);
    host = Host{};
    if (!data || length < 3) return 0;

    if (std::memcmp(data, "SIS", 3) == 0) {
        if (!sis_read_header(data, length, &sisInfo)) return 0;
        state.kind = static_cast<uint8_t>(sisInfo.kind);
        *frameCount = sisInfo.frameCount;
        *width = sisInfo.width;
        *height = sisInfo.height;
        *perFrameDelays = sisInfo.perFrameDelays;
        const int n = sisInfo.perFrameDelays ? sisInfo.frameCount : 1;
        for (int i = 0; i < n; i++) delays[i] = sisInfo.delays[i];
        *colourKind = sisInfo.colourKind;
        *bitsPerFrame = sisInfo.kind;
        *loop = sisInfo.loop;
        return 1;
    }
    if (std::memcmp(data, "SAF", 3) != 0) return 0;
    state.kind = 8;
    saf_start_header(nullptr, saf_host_callback);
    if (!driveUntil(kSafHeader)) {
        state.kind = 0;
        return 0;
    }
    const SafImage& image = saf_image();
    *frameCount = image.info.frameCount;
    *width = image.info.width;
    *height = image.info.height;
    *perFrameDelays = image.perFrameDelays ? 1 : 0;
    const int n = image.perFrameDelays ? image.info.frameCount : 1;
    for (int i = 0; i < n; i++) delays[i] = image.info.delays[i] / 100;
    *colourKind = image.colourKind;
    *bitsPerFrame = image.info.bitsPerPixel;
    *loop = image.info.loop == 1 ? 1 : 0;
    return 1;
}

// Returns the decoder's own array, not a copy; the next sis_open zeroes it. On null, `kind` is
// left untouched.
const uint8_t* sis_get_palette(int* kind) {
    if (!state.paletteAvailable) return nullptr;
    *kind = static_cast<int>(state.paletteKind);
    return state.palette;
}

int sis_set_buffers(uint8_t* work, uint32_t workSize, uint8_t* aux, uint32_t auxSize,
                    uint32_t outWidth, uint32_t outHeight) {
    state.auxReady = state.fullPassStarted = state.fullPassFailed = false;
    // Decoded objects and kept layers live in the old buffers: decode them again.
    state.ready = false;
    state.work = work;
    state.workSize = work ? workSize : 0;
    state.aux = aux;
    state.auxSize = aux ? auxSize : 0;
    // For SAF this is 8, which makes framePixels count one byte per pixel.
    state.outDepth = state.kind;
    // A headerless block may only use the code lengths of this image's own tree chunk.
    lz_forget_kept_trees();
    arith_bind_contexts(state.aux, state.auxSize);
    // 4096 x 4096 is exactly the largest area accepted. Marking the full pass as failed makes a
    // later SAF decode stop in saf_prepare.
    if (outWidth > 0xFFFF || outHeight > 0xFFFF || uint64_t{outWidth} * outHeight > (1u << 24)) {
        state.outWidth = state.outHeight = 0;
        state.fullPassFailed = true;
        return 0;
    }
    state.outWidth = outWidth;
    state.outHeight = outHeight;
    return 1;
}

uint32_t sis_output_size(int index, int count) {
    Shape s;
    if (!frameSetShape(index, count, &s)) return 0;
    const uint64_t bytes = frameSetBytes(s);
    return bytes > 0xFFFFFFFFu ? 0 : static_cast<uint32_t>(bytes);
}

int sis_decode_frames(const uint8_t*, uint8_t* out, uint32_t outSize, int index, int count) {
    Shape s;
    if (!out || !frameSetShape(index, count, &s)) return 0;
    if (frameSetBytes(s) > outSize) return 0;
    sis_build_output_header(out, s);
    // SIS keeps its layer scratch in static storage, and the SAF parser binds the
    // arithmetic tables with the buffers, so the auxiliary buffer needs no more set-up.
    state.auxReady = true;
    const uint32_t stride = s.pixels + kSisFrameRecord;
    // Count 3 selects frames 0 to 2, index -1 all n frames, and index 2 alone frame 2.
    const int first = count > 0 || index == -1 ? 0 : index;
    const int last = count > 0 ? count - 1 : index == -1 ? static_cast<int>(s.n) - 1 : index;
    const int answer = count > 0 ? count : static_cast<int>(s.n);

    if (state.kind != 8) {
        if (!state.data ||
            !sis_decode(state.data, state.dataSize, out, state.headerSize, stride, first, last))
            return 0;
        return answer;
    }
    if (!state.ready) {
        int r;
        // Each answer of 0 is one read or yield served, so this blocks until the full pass ends.
        while ((r = saf_prepare()) == 0) {
        }
        if (r < 0) return 0;
    }
    for (int f = first; f <= last; f++) {
        // Records are placed relative to `first`, so a single frame 2 still lands in the first
        // slot.
        uint8_t* record = out + state.headerSize + static_cast<uint32_t>(f - first) * stride;
        if (saf_decode_frame_sync(record, f) != 1) return 0;
    }
    return answer;
}
