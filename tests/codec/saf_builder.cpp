/*
 * Builds SAF images byte by byte for the tests. The free functions return sub-records and frame
 * commands, cat joins them, and SafBuilder appends chunks to `out` in the order of the calls,
 * after the signature its constructor writes. A chunk is a type byte, a 16-bit length with the
 * high byte first, and a body; header and object also put data after their chunk that its length
 * leaves out. Numbers are cut to the width of their field, so callers must keep them in range.
 */
#include "tests/codec/saf_builder.h"

namespace codec_test {
namespace {

void be16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

Bytes record(int tag, const Bytes& bytes) {
    // The length is one byte, so a record holds at most 255 bytes.
    Bytes r{static_cast<uint8_t>(tag), static_cast<uint8_t>(bytes.size())};
    r.insert(r.end(), bytes.begin(), bytes.end());
    return r;
}

} // namespace

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

Bytes imageInfo(int width, int height, int bitsPerPixel, int loop) {
    return record(1, {static_cast<uint8_t>(width), static_cast<uint8_t>(height),
                      static_cast<uint8_t>(bitsPerPixel), 0, 0, static_cast<uint8_t>(loop)});
}

Bytes frameInfo(int frames, int colourKind) {
    return record(3, {static_cast<uint8_t>(frames), static_cast<uint8_t>(colourKind), 0});
}

Bytes commonDelay(int milliseconds) {
    Bytes b;
    be16(b, milliseconds);
    return record(10, b);
}

Bytes frameDelays(const std::vector<int>& milliseconds) {
    Bytes b;
    // Shares tag 10 with commonDelay; a zero stands where the common delay would be. Delays 100
    // and 200 give a 6-byte record: 0, 100, 200.
    be16(b, 0);
    for (int d : milliseconds) be16(b, d);
    return record(10, b);
}

// The palette's len counts the object and kind bytes; the data follows the record.
Bytes explicitPalette(int objects, const Bytes& rgb) {
    // One object with 9 bytes of colours gives 2, 2, 1, 0x20, 0, 9 and then the colours.
    Bytes r{2, 2, static_cast<uint8_t>(objects), 1 << 5};
    be16(r, static_cast<int>(rgb.size()));
    r.insert(r.end(), rgb.begin(), rgb.end());
    return r;
}

Bytes greyPalette(int objects) {
    return {2, 2, static_cast<uint8_t>(objects), 2 << 5};
}

Bytes noPalette(int objects) {
    return {2, 2, static_cast<uint8_t>(objects), 0};
}

Bytes place(const Place& p) {
    // Signs go into the flags and coordinates are stored as magnitudes: x = -5 sets 0x80 and
    // writes 5. A negative blend or rotation means absent.
    uint8_t flags = 0;
    if (p.x < 0) flags |= 0x80;
    if (p.y < 0) flags |= 0x40;
    if (p.flipX) flags |= 0x20;
    if (p.flipY) flags |= 0x10;
    if (p.blend >= 0) flags |= 0x04;
    if (!p.clip.empty()) flags |= 0x02;
    if (p.rotation >= 0) flags |= 0x01;
    Bytes c{0,
            0,
            static_cast<uint8_t>(p.object),
            flags,
            static_cast<uint8_t>(p.scaleModeX << 6 | p.scaleModeY << 4 | p.drawMode),
            static_cast<uint8_t>(p.x < 0 ? -p.x : p.x),
            static_cast<uint8_t>(p.y < 0 ? -p.y : p.y)};
    // Optional bytes carry no tags, so their order is fixed and the flags and scale modes alone
    // tell which are there.
    if (p.scaleModeX) c.push_back(static_cast<uint8_t>(p.factorX));
    if (p.scaleModeY) c.push_back(static_cast<uint8_t>(p.factorY));
    if (p.rotation >= 0) c.push_back(static_cast<uint8_t>(p.rotation));
    for (int v : p.clip) c.push_back(static_cast<uint8_t>(v));
    if (p.blend >= 0) c.push_back(static_cast<uint8_t>(p.blend));
    // Filled in last, once the optional bytes are known; type and length are not counted, so a
    // plain placement has length 5.
    c[1] = static_cast<uint8_t>(c.size() - 2);
    return c;
}

Bytes command(int type, const Bytes& params) {
    Bytes c{static_cast<uint8_t>(type), static_cast<uint8_t>(params.size())};
    c.insert(c.end(), params.begin(), params.end());
    return c;
}

SafBuilder::SafBuilder(int version, int endOffset) {
    out = {'S', 'A', 'F', 0, static_cast<uint8_t>(version)};
    be16(out, endOffset);
}

SafBuilder& SafBuilder::chunk(int type, const Bytes& body) {
    out.push_back(static_cast<uint8_t>(type));
    be16(out, static_cast<int>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return *this;
}

SafBuilder& SafBuilder::header(const Bytes& subRecords, int extraBodyBytes) {
    Bytes body;
    // The sub-records follow the chunk, and only this field gives their size. With 3 extra bytes
    // the chunk length is 5, however many sub-records there are.
    be16(body, static_cast<int>(subRecords.size()));
    body.insert(body.end(), static_cast<size_t>(extraBodyBytes), 0xEE);
    chunk(7, body);
    out.insert(out.end(), subRecords.begin(), subRecords.end());
    return *this;
}

SafBuilder& SafBuilder::object(int index, int width, int height, int compression, int transparent,
                               const Bytes& data) {
    Bytes body{static_cast<uint8_t>(index), static_cast<uint8_t>(width),
               static_cast<uint8_t>(height), static_cast<uint8_t>(compression),
               static_cast<uint8_t>(transparent)};
    // Counts the 16-bit size written before the data: 100 bytes give 102 here and 100 there.
    be16(body, static_cast<int>(data.size()) + 2);
    chunk(4, body);
    be16(out, static_cast<int>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return *this;
}

SafBuilder& SafBuilder::tree(const Bytes& codeLengthHeader) {
    return chunk(11, codeLengthHeader);
}

SafBuilder& SafBuilder::frame(int background, const std::vector<Bytes>& commands) {
    Bytes body{static_cast<uint8_t>(background), static_cast<uint8_t>(commands.size())};
    for (const Bytes& c : commands) body.insert(body.end(), c.begin(), c.end());
    return chunk(6, body);
}

SafBuilder& SafBuilder::end() {
    return chunk(8, {});
}

} // namespace codec_test
