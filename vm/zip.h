// ZIP archives (PKWARE's APPNOTE): the end record, the central directory, local headers, and
// stored and deflated members. Archives come from programs, so every field is checked against
// the file before it is used.
#pragma once

#include "vm/inflate.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

enum class ZipError : uint8_t {
    None,
    NoEndRecord,       // not an archive: no end record in the last 64 KB + 22 bytes
    EmptyFile,         // a file of no bytes
    Unsupported,       // split archive, or ZIP64 sizes or offsets beyond 32 bits
    TooManyEntries,    // more than 65,535 members
    BadDirectory,      // a directory outside the file or a record that breaks its bounds
    ReadFailed,        // the file could not be read or ended early
    NoMemory,          // no memory for the directory or a member's compressed bytes
    NotFound,          // no entry of that name
    BadLocalHeader,    // local header missing, naming another member or placed wrongly
    UnsupportedMethod, // neither stored nor deflated
    Encrypted,         // an encrypted member
    SizeMismatch,      // a stored member whose sizes differ, or an output of another size
    CorruptData,       // the deflated data does not inflate
    BadCrc,            // the data's CRC-32 is not the recorded one
};

// CRC-32 of ISO 3309 / ITU-T V.42 (the ZIP and PNG one); start with crc 0.
uint32_t zipCrc32(uint32_t crc, const uint8_t* data, size_t size);

// What an error means, for the console ("the central directory is damaged").
const char* zipErrorText(ZipError error);

inline constexpr uint32_t kZipMaxEntries = 65535;

// One central-directory record, as far as reading the member needs it.
struct ZipMember {
    uint32_t localHeaderOffset = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint32_t crc32 = 0;
    uint16_t method = 0; // 0 stored, 8 deflated
    uint16_t flags = 0;
};

class ZipArchive {
public:
    // Over a host file descriptor, which stays the caller's; reads do not move its offset.
    static ZipArchive overFile(int fd);
    // Over bytes in memory, which must outlive the archive.
    static ZipArchive overMemory(const uint8_t* data, size_t size);
    // An archive opened earlier, for reading its members only: members lie before the
    // directory, which starts at directoryOffset.
    static ZipArchive forMembers(int fd, uint64_t directoryOffset);

    // Finds the end record (after an archive comment too) and checks where the directory lies.
    // A ZIP64 end record is read when its locator is there; its counts and offsets must fit
    // the plain record's widths.
    ZipError open();
    uint32_t entryCount() const { return entryCount_; }
    uint64_t directoryOffset() const { return directoryOffset_; }

    // Calls visit for every record of the central directory in order, each checked before it
    // is handed over; the name is not NUL-terminated and lives only during the call. Ends at
    // the first bad record, or when visit answers false.
    using Visitor = std::function<bool(std::string_view name, const ZipMember& member)>;
    ZipError forEachEntry(const Visitor& visit) const;

    // Reads the member of that name into output, which must be exactly its uncompressed size,
    // and checks its CRC-32. When the data does not inflate, *inflateError says why.
    ZipError read(const ZipMember& member, std::string_view name, uint8_t* output,
                  size_t outputSize, InflateError* inflateError = nullptr) const;

    // The first outputSize bytes of the member (at most its uncompressed size), without
    // reading or inflating the rest; no CRC check.
    ZipError readPrefix(const ZipMember& member, std::string_view name, uint8_t* output,
                        size_t outputSize) const;

    // Which part of the archive the last failed open or walk found at fault, in words
    // ("central directory record 3: its name runs past the directory"); "" when none.
    const std::string& detail() const { return detail_; }

private:
    ZipArchive() = default;
    bool readAt(uint64_t offset, void* buffer, size_t size) const;
    ZipError readZip64End(uint64_t endOffset);
    // Checks the member's local header: where its data begins.
    ZipError dataOffset(const ZipMember& member, std::string_view name, uint64_t* offset) const;
    ZipError refuse(ZipError error, std::string text) const;

    int fd_ = -1;
    const uint8_t* memory_ = nullptr;
    uint64_t size_ = 0;
    uint64_t directoryOffset_ = 0;
    uint32_t directorySize_ = 0;
    uint32_t entryCount_ = 0;
    bool open_ = false;
    mutable std::string detail_;
};
