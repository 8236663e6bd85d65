/*
 * Makes zlib streams with chosen block layouts, and takes the Huffman code header out of
 * dynamic-block streams so that several objects can share one. headerlessObjects compresses each
 * source, gets the block's bit positions from findBlock and splits the stream there with
 * BitWriter; reattachTree joins the same pieces again. Positions count bits from the start of the
 * zlib stream, whose two header bytes put the first block at bit 16.
 */
#include "tests/codec/zlib_objects.h"

#include <zlib.h>

#include <stdexcept>

namespace codec_test {
namespace {

// DEFLATE bit streams are read from the least significant bit of each byte.
struct BitWriter {
    Bytes out;
    size_t bits = 0;
    void put(unsigned bit) {
        if (bits % 8 == 0) out.push_back(0);
        out.back() |= static_cast<uint8_t>(bit << (bits % 8));
        bits++;
    }
    void copy(const Bytes& from, size_t first, size_t count) {
        for (size_t i = first; i < first + count; i++) put((from[i / 8] >> (i % 8)) & 1);
    }
};

// The bit positions inflate reports at its Z_TREES stops.
struct BlockBits {
    size_t start, headerEnd, end;
};

BlockBits findBlock(const Bytes& stream, size_t size) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) throw std::runtime_error("inflateInit");
    Bytes out(size + 16);
    z.next_in = const_cast<uint8_t*>(stream.data());
    z.avail_in = static_cast<uInt>(stream.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    size_t stops[3];
    // The stops fall before the block, after its code lengths and after its end-of-block code. The
    // low six bits of data_type count the unread bits of the last byte taken: 2 bytes in with 0
    // unread gives 16, and 50 bytes with 3 unread gives 397.
    for (size_t& s : stops) {
        if (inflate(&z, Z_TREES) < 0) throw std::runtime_error("inflate");
        s = z.total_in * 8 - (z.data_type & 63);
    }
    inflateEnd(&z);
    // Read from the low bit, 5 is the last-block flag 1 followed by block type 2, dynamic Huffman.
    if ((stream[2] & 7) != 5) throw std::runtime_error("not one last dynamic block");
    return {stops[0], stops[1], stops[2]};
}

} // namespace

Bytes zlibCompress(const Bytes& src, int level, int strategy) {
    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, 15, 8, strategy) != Z_OK)
        throw std::runtime_error("deflateInit2");
    Bytes out(deflateBound(&z, src.size()) + 64);
    z.next_in = const_cast<uint8_t*>(src.data());
    z.avail_in = static_cast<uInt>(src.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes zlibStoredThenFixed(const Bytes& src) {
    z_stream z{};
    if (deflateInit2(&z, 0, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    Bytes out(deflateBound(&z, src.size()) + 256);
    const size_t half = src.size() / 2;
    z.next_in = const_cast<uint8_t*>(src.data());
    z.avail_in = static_cast<uInt>(half);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_NO_FLUSH);
    deflateParams(&z, 9, Z_FIXED);
    z.avail_in = static_cast<uInt>(src.size() - half);
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

Bytes zlibInflate(const Bytes& stream, size_t expectedSize) {
    // The spare byte lets a stream one byte too long show in the result's size; anything longer
    // fails and returns empty.
    Bytes out(expectedSize + 1);
    uLongf n = static_cast<uLongf>(out.size());
    if (uncompress(out.data(), &n, stream.data(), static_cast<uLong>(stream.size())) != Z_OK)
        return {};
    out.resize(n);
    return out;
}

SharedTree headerlessObjects(const std::vector<Bytes>& sources) {
    SharedTree t;
    for (const Bytes& src : sources) {
        Bytes z = zlibCompress(src, 9, Z_HUFFMAN_ONLY);
        BlockBits b = findBlock(z, src.size());
        BitWriter tree;
        tree.copy(z, b.start + 3, b.headerEnd - b.start - 3);
        if (t.objects.empty()) {
            t.tree = tree.out;
            t.treeBits = tree.bits;
        } else if (tree.out != t.tree) {
            throw std::runtime_error("sources do not share their code");
        }
        BitWriter obj;
        obj.copy(z, 0, b.start + 3); // the zlib header and the block bits
        obj.copy(z, b.headerEnd, b.end - b.headerEnd);
        // These bytes start on a fresh byte after the padding and bits does not count them, so
        // nothing may be put afterwards.
        obj.out.insert(obj.out.end(), z.end() - 4, z.end()); // the Adler-32 trailer
        t.objects.push_back(obj.out);
        // Padding cannot be told from data, so reattachTree needs the exact bit count.
        t.dataBits.push_back(b.end - b.headerEnd);
    }
    return t;
}

Bytes reattachTree(const SharedTree& t, size_t i) {
    const Bytes& obj = t.objects[i];
    BitWriter w;
    // Bits 0 to 18 are the 16 header bits and 3 block bits; the data, at bit 19 in the object,
    // moves up by treeBits.
    w.copy(obj, 0, 19);
    w.copy(t.tree, 0, t.treeBits);
    w.copy(obj, 19, t.dataBits[i]);
    w.out.insert(w.out.end(), obj.end() - 4, obj.end());
    return w.out;
}

} // namespace codec_test
