// Test-only zlib helpers for LZ-compressed SAF objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codec_test {

using Bytes = std::vector<uint8_t>;

Bytes zlibCompress(const Bytes& src, int level, int strategy);

// A stream of a stored block and then fixed blocks: deflate switched from level 0 to the
// fixed strategy half way.
Bytes zlibStoredThenFixed(const Bytes& src);

Bytes zlibInflate(const Bytes& stream, size_t expectedSize);

// Objects whose one dynamic block shares its code lengths: the code-length header goes into
// the tree chunk and the objects keep only their block bits, data and trailer. The sources
// must have the same byte counts (permutations of each other), so that zlib's Huffman-only
// strategy gives every one of them the same code.
struct SharedTree {
    Bytes tree;
    size_t treeBits = 0;
    std::vector<Bytes> objects;
    std::vector<size_t> dataBits; // per object: the bits of its block after the header
};
SharedTree headerlessObjects(const std::vector<Bytes>& sources);

// The standard zlib stream again: the tree's header put back into object `i`.
Bytes reattachTree(const SharedTree& t, size_t i);

} // namespace codec_test
