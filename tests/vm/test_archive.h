// A small ZIP writer for tests: stored and deflated members, the offsets of every part so
// that a test can break the archive where it likes, and the archive written to a file.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "tests/vm/deflate_corpus.h"
#include "vm/zip.h"

namespace deflate_test {

// Builds a ZIP archive in memory, field by field and low byte first, so that a test can then
// damage it at a chosen place. A test fills entries and comment and calls build(), which answers
// the bytes and leaves the offsets of the headers behind. With those offsets, get32, set16 and
// set32 read or overwrite fields in the finished bytes. The offsets describe the latest build
// alone. writeFile puts the bytes, altered or not, on disk.
inline void put16(Bytes& b, uint32_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
// The top byte is made unsigned before its shift, because as an int a byte of 0x80 or more would
// be shifted into the sign bit. The bytes 50 4B 03 04 read back as 0x04034B50. The caller must
// keep at + 3 inside the buffer.
inline uint32_t get32(const Bytes& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}
// Overwrites in place, so the length and the offsets recorded by build() stay valid.
inline void set16(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void set32(Bytes& b, size_t at, uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}

struct TestArchive {
    struct Entry {
        std::string name;
        Bytes data;
        // With 8 build() deflates the data; with another value the bytes go in as they are under
        // that method number.
        uint16_t method = 8;
        // A member too large to hold: data is its deflated stream already, of this size and
        // CRC-32 once inflated.
        bool packed = false;
        uint32_t size = 0;
        uint32_t crc = 0;

        uint32_t fullSize() const { return packed ? size : uint32_t(data.size()); }
        // ZIP keeps the CRC-32 of the inflated bytes, so a packed entry must bring its own: data
        // holds just the stream.
        uint32_t fullCrc() const { return packed ? crc : zipCrc32(0, data.data(), data.size()); }
    };
    std::vector<Entry> entries;
    std::string comment;

    // Offsets of the parts, filled by build().
    std::vector<size_t> localOffsets, centralOffsets;
    size_t directoryOffset = 0, endOffset = 0;

    Bytes build() {
        Bytes out;
        // Without this a second build() would append to the offsets of the first.
        localOffsets.clear();
        centralOffsets.clear();
        std::vector<Bytes> packed;
        for (const Entry& e : entries) {
            // The streams are kept because the central directory repeats each compressed size.
            packed.push_back(e.method == 8 && !e.packed ? zlibDeflate(e.data, 6) : e.data);
            localOffsets.push_back(out.size());
            put32(out, 0x04034B50);
            put16(out, 20);
            put16(out, 0);
            put16(out, e.method);
            put32(out, 0);
            put32(out, e.fullCrc());
            put32(out, uint32_t(packed.back().size()));
            put32(out, e.fullSize());
            put16(out, uint32_t(e.name.size()));
            put16(out, 0);
            out.insert(out.end(), e.name.begin(), e.name.end());
            out.insert(out.end(), packed.back().begin(), packed.back().end());
        }
        directoryOffset = out.size();
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            centralOffsets.push_back(out.size());
            put32(out, 0x02014B50);
            put16(out, 20);
            put16(out, 20);
            put16(out, 0);
            put16(out, e.method);
            put32(out, 0);
            put32(out, e.fullCrc());
            put32(out, uint32_t(packed[i].size()));
            put32(out, e.fullSize());
            put16(out, uint32_t(e.name.size()));
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put32(out, 0);
            // Leads a reader from the directory to the member's local header.
            put32(out, uint32_t(localOffsets[i]));
            out.insert(out.end(), e.name.begin(), e.name.end());
        }
        // Taken before the end record is written, so that endOffset - directoryOffset is exactly
        // the directory's length.
        endOffset = out.size();
        put32(out, 0x06054B50);
        put16(out, 0);
        put16(out, 0);
        put16(out, uint32_t(entries.size()));
        put16(out, uint32_t(entries.size()));
        put32(out, uint32_t(endOffset - directoryOffset));
        put32(out, uint32_t(directoryOffset));
        put16(out, uint32_t(comment.size()));
        out.insert(out.end(), comment.begin(), comment.end());
        return out;
    }
};

inline bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // A file that could not be opened leaves the stream failed, which answers false.
    return bool(out);
}

} // namespace deflate_test
