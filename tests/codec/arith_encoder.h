// Test-only encoder for arithmetic-coded SAF objects: the exact inverse of the object
// decoder, written from its format description.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace codec_test {

using Bytes = std::vector<uint8_t>;

// The object's data (the D bytes after its data-length field) for these pixel bytes.
Bytes arithEncodeObject(const Bytes& pixels);

} // namespace codec_test
