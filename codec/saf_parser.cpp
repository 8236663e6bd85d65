/*
 * Parses an animation chunk by chunk without blocking: a state machine hands each read to the
 * host's callback and returns, and the host resumes it through saf_parse. A full parse takes the
 * header records, unpacks objects one after another into the shared work buffer and notes where
 * the frame chunks lie. The host then gets saf_frame_decoder, which reads one noted chunk again
 * and composes it command by command. All state sits in one parser and one image, so a new start
 * cancels a running parse and changes the token, and calls with the old token are ignored.
 */
#include "codec/saf_parser.h"

#include "codec/codec_state.h"
#include "codec/lz_inflate.h"
#include "codec/saf_arith.h"

#include <cstring>

namespace {

// Both piece sizes must stay within kSafReadBuffer, as the pieces land in ps.buffer.
constexpr uint32_t kSkipPiece = 2048;
constexpr uint32_t kInflatePiece = 1024;

enum class State {
    Idle,
    Start,
    FileHeader,
    ChunkHeader,
    ChunkDispatch,
    SkipMore,
    HeaderSize,
    HeaderRecords,
    ObjectHeaderRead,
    ObjectDataLength,
    ObjectArith,
    ObjectInflate,
    ObjectDone,
    TreeHeader,
    End,
    FrameBegin,
    FrameCommand,
    Request
};

struct Parser {
    State state = State::Idle;
    State next = State::Idle; // after the pending read
    SafReadRequest pending{};
    // File offset just past the last read, moved when the read is queued and not when it
    // completes.
    uint32_t position = 0;
    uint32_t token = 0;
    bool active = false;
    bool headerOnly = false;
    // Acted on by the next saf_parse that carries the current token.
    bool abort = false;
    SafHostCallback callback = nullptr;
    void* context = nullptr;
    uint32_t endOffset = 0;
    uint8_t chunkType = 0;
    uint32_t chunkLength = 0;
    uint32_t skipLeft = 0;
    int object = 0;
    uint32_t dataStart = 0, dataLength = 0;
    uint32_t lastRead = 0; // bytes of the last read
    ArithRequest arith{};
    LzPiece piece{};
    int frame = 0;
    uint8_t* out = nullptr;
    // Holds one read at a time, so a state must take what it needs before the next read overwrites
    // it.
    uint8_t buffer[kSafReadBuffer];
};

Parser ps;
// Outlives the parse, as frame decoding needs its objects, frame table and delays; State::Start
// clears it.
SafImage image;

inline uint32_t be16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] << 8 | p[1]);
}

void send(int event, const void* record) {
    if (ps.callback) ps.callback(event, ps.context, record);
}

// Every failure: event 3, and the parse is over.
void fail() {
    // The parser is put to rest before the host is told, so a new start made from inside the
    // callback is not wiped out afterwards.
    SafHostCallback cb = ps.callback;
    void* ctx = ps.context;
    ps.state = State::Idle;
    ps.active = false;
    ps.callback = nullptr;
    if (cb) cb(kSafEnded, ctx, nullptr);
}

// A failed frame leaves the decoded objects and the host in place for other frames.
void failFrame() {
    ps.state = State::Idle;
    ps.active = false;
    send(kSafEnded, nullptr);
}

// Only queues the read: run sends it on its next turn, and `next` handles the bytes once the host
// resumes.
void read(uint32_t offset, uint32_t length, State next) {
    ps.pending = {ps.buffer, offset, length, &saf_parse, ps.token};
    ps.lastRead = length;
    ps.position = offset + length;
    ps.next = next;
    ps.state = State::Request;
}

void start(void* context, SafHostCallback callback, bool headerOnly) {
    // Sent while ps.callback is still the old one, so the host of the cancelled parse hears of it.
    if (ps.active) send(kSafCancelled, nullptr);
    ps.token += 4;
    ps.active = true;
    ps.abort = false;
    ps.headerOnly = headerOnly;
    ps.context = context;
    ps.callback = callback;
    ps.state = State::Start;
    saf_parse(ps.token);
}

// The header sub-records: false for a record that runs past the area or overflows a table.
bool readSubRecords(const uint8_t* a, uint32_t size) {
    SisDecoderState& st = sisState();
    SafImageInfo& info = image.info;
    uint32_t p = 0;
    while (p < size) {
        if (size - p < 2) return false;
        const uint8_t* r = a + p;
        const uint32_t room = size - p;
        const uint32_t len = r[1];
        // The length byte leaves out the kind and itself. Unknown kinds are stepped over by this
        // amount.
        uint32_t taken = len + 2;
        switch (r[0]) {
        case 1:
            if (room < 8) return false;
            info.width = r[2];
            info.height = r[3];
            info.bitsPerPixel = r[4];
            info.loop = r[7];
            break;
        case 2: {
            if (room < 4) return false;
            image.paletteObjects = r[2];
            const uint32_t kind = (r[3] >> 5) & 3;
            if (kind == 1 || kind == 3) {
                if (room < 6) return false;
                const uint32_t n = be16(r + 4);
                // len does not count the palette or its two-byte size: with len 2 and n 768 the
                // record takes 2 + 2 + 2 + 768 = 774 bytes.
                taken = len + n + 4;
                if (kind == 1) {
                    if (n > sizeof st.palette || room < 6 + n) return false;
                    std::memset(st.palette, 0, sizeof st.palette);
                    std::memcpy(st.palette, r + 6, n);
                }
            } else if (kind == 2) {
                for (int i = 0; i < 256; i++)
                    st.palette[3 * i] = st.palette[3 * i + 1] = st.palette[3 * i + 2] =
                        static_cast<uint8_t>(i);
            }
            st.paletteKind = kind;
            break;
        }
        case 3:
            if (room < 4) return false;
            if (r[2] > kSafMaxFrames) return false;
            info.frameCount = r[2];
            image.colourKind = r[3];
            break;
        case 9: {
            if (room < 3) return false;
            // 20 entries take 80 bytes above 8 bits per pixel, else 40. The depth comes from
            // record 1, which must therefore stand earlier in the area.
            const uint32_t bytes = r[2] * (info.bitsPerPixel > 8 ? 4u : 2u);
            if (bytes > sizeof image.colourTable || room < 3 + bytes) return false;
            std::memcpy(image.colourTable, r + 3, bytes);
            info.colourTableCount = r[2];
            info.colourTable = image.colourTable;
            break;
        }
        case 10: {
            if (room < 4) return false;
            const int32_t common = static_cast<int32_t>(be16(r + 2));
            // A common delay of 0 means that one delay per frame follows. The count comes from
            // record 3, so that must stand earlier; 3 frames need 4 + 6 = 10 bytes of room.
            image.perFrameDelays = common == 0;
            if (common != 0) {
                for (int32_t& d : info.delays) d = common;
            } else {
                if (room < 4 + 2u * info.frameCount) return false;
                for (int i = 0; i < info.frameCount; i++)
                    info.delays[i] = static_cast<int32_t>(be16(r + 4 + 2 * i));
            }
            break;
        }
        default: break;
        }
        p += taken;
    }
    // The host gets a pointer into the shared decoder state, not a copy, and only for a stored
    // palette; the grey ramp of kind 2 is not reported.
    info.paletteEntries = st.paletteKind == 1 ? 256 : 0;
    info.palette = st.paletteKind == 1 ? st.palette : nullptr;
    return true;
}

// Bytes an object's rows reach: a row of w * bpp / 8 bytes may leave its last pixels in
// the next row's first byte.
uint32_t objectReach(uint32_t w, uint32_t h, uint32_t bpp) {
    const uint32_t size = w * h * bpp / 8;
    if (bpp >= 8 || h == 0) return size;
    // A 3 x 1 object at 4 bits has a size of 12 / 8 = 1 byte, but its third pixel lies in byte 1,
    // so the reach is 0 + 1 + 1 = 2. A width of 0 would wrap here; the caller refuses it.
    const uint32_t reach = (h - 1) * (w * bpp / 8) + ((w - 1) * bpp) / 8 + 1;
    return reach > size ? reach : size;
}

// Steps through the states until it must wait for the host or is finished. A break goes straight
// on to the next state; a return leaves ps.state where the next saf_parse picks it up.
void run() {
    SisDecoderState& st = sisState();
    uint8_t* const b = ps.buffer;
    for (;;) {
        switch (ps.state) {
        case State::Idle: return;
        case State::Request:
            // The state moves on before the host is called, so a host that calls saf_parse from
            // within the callback resumes in the right place.
            ps.state = ps.next;
            send(kSafRead, &ps.pending);
            return;
        case State::Start:
            ps.position = 0;
            st.workUsed = 0;
            image = SafImage{};
            read(0, 7, State::FileHeader);
            break;
        case State::FileHeader:
            if (std::memcmp(b, "SAF", 3) != 0 || b[3] != 0 || (b[4] != 1 && b[4] != 2))
                return fail();
            ps.endOffset = be16(b + 5);
            ps.state = State::ChunkHeader;
            break;
        case State::ChunkHeader: read(ps.position, 3, State::ChunkDispatch); break;
        case State::ChunkDispatch:
            ps.chunkType = b[0];
            ps.chunkLength = be16(b + 1);
            switch (ps.chunkType) {
            case 7:
                if (ps.chunkLength < 2 || ps.chunkLength > kSafReadBuffer) return fail();
                read(ps.position, ps.chunkLength, State::HeaderSize);
                break;
            case 4:
                if (ps.chunkLength < 7 || ps.chunkLength > kSafReadBuffer) return fail();
                read(ps.position, ps.chunkLength, State::ObjectHeaderRead);
                break;
            case 6:
                // Three bytes more than the contents, as the frame is later read again together
                // with its chunk header.
                if (ps.chunkLength + 3 > kSafReadBuffer) return fail();
                // Only the place is noted: contents of 50 bytes at offset 103 give the entry {100,
                // 53}. Frames beyond the table are passed over without an error.
                if (image.frameTableCount < kSafMaxFrames)
                    image.frames[image.frameTableCount++] = {ps.position - 3, ps.chunkLength + 3};
                read(ps.position, ps.chunkLength, State::ChunkHeader);
                break;
            case 11:
                if (ps.chunkLength > kSafReadBuffer) return fail();
                read(ps.position, ps.chunkLength, State::TreeHeader);
                break;
            case 8: ps.state = State::End; break;
            default:
                // Unknown chunks are skipped only before the end offset from the file header; from
                // there on they end the parse.
                if (ps.position >= ps.endOffset) return fail();
                ps.skipLeft = ps.chunkLength;
                ps.state = State::SkipMore;
                break;
            }
            break;
        case State::SkipMore: {
            if (ps.skipLeft == 0) {
                ps.state = State::ChunkHeader;
                break;
            }
            // 5000 bytes go as reads of 2048, 2048 and 904, whose contents are dropped.
            const uint32_t n = ps.skipLeft < kSkipPiece ? ps.skipLeft : kSkipPiece;
            ps.skipLeft -= n;
            read(ps.position, n, State::SkipMore);
            break;
        }
        case State::HeaderSize: {
            // The record area follows chunk 7 and is not counted in its length; the chunk's first
            // two bytes give the area's size.
            const uint32_t size = be16(b);
            if (size > kSafReadBuffer) return fail();
            read(ps.position, size, State::HeaderRecords);
            break;
        }
        case State::HeaderRecords:
            if (!readSubRecords(b, ps.lastRead)) return fail();
            if (static_cast<uint32_t>(image.info.bitsPerPixel) > st.outDepth) return fail();
            send(kSafHeader, &image.info);
            if (ps.headerOnly) {
                ps.headerOnly = false;
                ps.state = State::Idle;
                ps.active = false;
                ps.callback = nullptr;
                return;
            }
            ps.state = State::ChunkHeader;
            break;
        case State::ObjectHeaderRead: {
            const uint32_t w = b[1], h = b[2], bpp = static_cast<uint32_t>(image.info.bitsPerPixel);
            if (w == 0 || h == 0) return fail();
            const uint32_t size = w * h * bpp / 8;
            // The first test keeps the subtraction from wrapping. The reach is tested and not the
            // size, so pixels that spill past the size still fall inside the work buffer.
            if (st.workUsed > st.workSize || objectReach(w, h, bpp) > st.workSize - st.workUsed)
                return fail();
            // Seven bits give 0 to 127, below kSafMaxObjects; the top bit goes to flag. A repeated
            // number replaces the entry, but the earlier pixels keep their space.
            ps.object = b[0] & 0x7F;
            SafObject& o = image.objects[ps.object];
            o = SafObject{};
            o.width = static_cast<int32_t>(w);
            o.height = static_cast<int32_t>(h);
            o.index = ps.object;
            o.size = static_cast<int32_t>(size);
            o.transparent = b[4];
            o.compression = b[3];
            o.flag = b[0] >> 7;
            o.dataOffset = static_cast<int32_t>(ps.position);
            read(ps.position, 2, State::ObjectDataLength);
            break;
        }
        case State::ObjectDataLength: {
            SafObject& o = image.objects[ps.object];
            ps.dataLength = be16(b);
            ps.dataStart = ps.position;
            // Provisional until ObjectDone raises workUsed: if this object is not unpacked, the
            // next one starts at the same place.
            o.pixels = st.work + st.workUsed;
            switch (o.compression) {
            case 16: return fail();
            case 0:
                if (o.size > 0) std::memset(o.pixels, 0, static_cast<size_t>(o.size));
                saf_arith_restart();
                // No read is queued here, as the decoder names the part of the data it wants
                // through ps.arith.
                ps.state = State::ObjectArith;
                break;
            case 1: {
                if (o.size > 0) std::memset(o.pixels, 0, static_cast<size_t>(o.size));
                ps.piece = LzPiece{};
                ps.piece.outStart = o.pixels;
                ps.piece.outRoom = static_cast<uint32_t>(o.size);
                const uint32_t n = ps.dataLength < kInflatePiece ? ps.dataLength : kInflatePiece;
                read(ps.position, n, State::ObjectInflate);
                break;
            }
            default:
                // Data this decoder does not know: the object keeps no pixels of its own.
                ps.position += ps.dataLength;
                ps.state = State::ChunkHeader;
                break;
            }
            break;
        }
        case State::ObjectArith: {
            SafObject& o = image.objects[ps.object];
            uint32_t written = 0;
            saf_arith_decode_object(b, ps.lastRead, o.pixels, static_cast<uint32_t>(o.size),
                                    &written, &ps.arith);
            switch (ps.arith.kind) {
            case 0:
                ps.position = ps.dataStart + ps.dataLength;
                ps.state = State::ObjectDone;
                break;
            case 1: {
                if (ps.arith.offset >= ps.dataLength) return fail();
                // Requests count from the start of the object's data and are cut at its end: with
                // 100 bytes, offset 90 and length 64, 10 bytes are read.
                const uint32_t left = ps.dataLength - ps.arith.offset;
                read(ps.dataStart + ps.arith.offset,
                     ps.arith.length < left ? ps.arith.length : left, State::ObjectArith);
                break;
            }
            case 2: {
                // A pause without a read: the state and buffer stay as they are, and the next
                // saf_parse calls the decoder again.
                SafYieldRecord y{&saf_parse, ps.token};
                send(kSafYield, &y);
                return;
            }
            default: return fail();
            }
            break;
        }
        case State::ObjectInflate: {
            ps.piece.next = b;
            ps.piece.avail = ps.lastRead;
            const int r = lz_inflate_frame(&ps.piece);
            if (r == 0) {
                ps.position = ps.dataStart + ps.dataLength;
                ps.state = State::ObjectDone;
                break;
            }
            // The position already counts the piece just used. 2500 bytes come as 1024, 1024 and
            // 452; if the inflater wants still more, the parse fails.
            const uint32_t taken = ps.position - ps.dataStart;
            if (r != 1 || taken >= ps.dataLength) return fail();
            ps.piece.word = 1;
            const uint32_t left = ps.dataLength - taken;
            read(ps.position, left < kInflatePiece ? left : kInflatePiece, State::ObjectInflate);
            break;
        }
        case State::ObjectDone:
            st.workUsed += static_cast<uint32_t>(image.objects[ps.object].size);
            ps.state = State::ChunkHeader;
            break;
        case State::TreeHeader:
            if (lz_parse_tree_header(b, static_cast<uint16_t>(ps.lastRead)) != 0) return fail();
            ps.state = State::ChunkHeader;
            break;
        case State::End: {
            // At rest before the send, as the host may ask for a frame from inside the callback.
            // ps.callback stays, since frame events go through it.
            ps.state = State::Idle;
            ps.active = false;
            SafFrameDecoderRecord r{&saf_frame_decoder, ps.token};
            send(kSafFramesReady, &r);
            return;
        }
        case State::FrameBegin: {
            SafFrameTarget t{};
            t.out = ps.out;
            t.width = static_cast<int>(st.outWidth);
            t.height = static_cast<int>(st.outHeight);
            t.bitsPerPixel = image.info.bitsPerPixel;
            t.objects = image.objects;
            t.aux = st.aux;
            t.auxSize = st.auxSize;
            t.remap = st.matching && st.paletteKind != 0 ? st.remap : nullptr;
            const uint32_t area = st.outWidth * st.outHeight;
            if (t.bitsPerPixel == 1 || t.bitsPerPixel == 2) {
                // Two mask planes from the free part of the work buffer, on 4-byte bounds.
                const uint32_t plane = area * static_cast<uint32_t>(t.bitsPerPixel) / 8;
                const uint32_t free = st.workSize - st.workUsed;
                // The 8 spare bytes cover two roundings of at most 3 each. At 128 x 64 and 1 bit a
                // plane is 1024 bytes; with workUsed 5 the planes start at 8 and 1032. workUsed is
                // not raised, so the next frame reuses the space.
                if (free < 2 * plane + 8) return failFrame();
                const uint32_t first = (st.workUsed + 3) & ~3u;
                t.plane1 = st.work + first;
                t.plane2 = st.work + ((first + plane + 3) & ~3u);
            }
            if (saf_begin_frame(b, ps.lastRead, t) < 0) return failFrame();
            ps.state = State::FrameCommand;
            break;
        }
        case State::FrameCommand: {
            // One command runs per call, then the host gets a turn. No read is queued in between,
            // so the frame chunk stays in ps.buffer.
            const int r = saf_run_command();
            if (r < 0) return failFrame();
            if (r == 0) {
                ps.state = State::Idle;
                ps.active = false;
                // The byte count uses the output depth, not the image's: 128 x 64 at 16 bits gives
                // 16384.
                SafFrameDoneRecord done{st.outDepth * st.outWidth * st.outHeight / 8, ps.out,
                                        image.info.delays[ps.frame],
                                        ps.frame == image.info.frameCount - 1};
                send(kSafFrameDone, &done);
                return;
            }
            SafYieldRecord y{&saf_parse, ps.token};
            send(kSafYield, &y);
            return;
        }
        }
    }
}

} // namespace

const SafImage& saf_image() {
    return image;
}

// Rewrites the keys in place, so a second call would map values that are already mapped.
void saf_remap_object_keys(const uint8_t* remap) {
    const int n = image.paletteObjects < kSafMaxObjects ? image.paletteObjects : kSafMaxObjects;
    for (int i = 0; i < n; i++)
        image.objects[i].transparent = remap[image.objects[i].transparent & 0xFF];
}

void saf_start_full(void* context, SafHostCallback callback) {
    start(context, callback, false);
}

void saf_start_header(void* context, SafHostCallback callback) {
    start(context, callback, true);
}

// The host calls this after each read or yield. A token from before the latest start is ignored,
// which keeps a late read from driving the new parse.
void saf_parse(uint32_t token) {
    if (token != ps.token) return;
    if (ps.abort) {
        send(kSafCancelled, nullptr);
        ps.callback = nullptr;
        ps.active = false;
        ps.abort = false;
        ps.headerOnly = false;
        ps.state = State::Idle;
        return;
    }
    run();
}

// Needs the token of the latest start. `out` is kept across yields, so it must stay valid until
// the frame is done or has failed.
void saf_frame_decoder(int frame, uint8_t* out, uint32_t token) {
    if (token != ps.token) return;
    // The smaller count wins: a header that states 10 frames with 8 chunks found allows frames 0
    // to 7.
    const int frames = image.info.frameCount < image.frameTableCount ? image.info.frameCount
                                                                     : image.frameTableCount;
    if (frame < 0 || frame >= frames) return failFrame();
    ps.frame = frame;
    ps.out = out;
    ps.active = true;
    read(image.frames[frame].offset, image.frames[frame].length, State::FrameBegin);
    run();
}

void saf_request_abort() {
    ps.abort = true;
}

// Stops without telling the host and keeps the image. The token stays current, but a late
// saf_parse finds no callback to send to.
void saf_reset() {
    ps.state = State::Idle;
    ps.active = false;
    ps.callback = nullptr;
    ps.headerOnly = false;
}
