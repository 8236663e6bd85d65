/*
 * Finds and checks a ZIP archive's central directory, walks its members and unpacks them from a
 * file descriptor or a block of memory. An archive must come through a successful open() or from
 * forMembers(), because the walk and the reads answer NoEndRecord while open_ is false. A member
 * and its name then go to read() or readPrefix(), which both have dataOffset() match them against
 * the local header before any data is used. Deflated bytes reach the inflater straight from memory
 * or through a source callback.
 */
#include "vm/zip.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Signatures as u32 reads them: the bytes 50 4B 05 06 in the file give 0x06054B50.
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
// Sizes of the fixed parts; names, extra fields and comments follow them and are added separately.
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndSize = 56;
// The comment's length is a 16-bit field, so the end record starts within the last 22 + 65,535 =
// 65,557 bytes.
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagStrongEncryption = 0x0040;

// Puts the value together from single bytes, so p needs no alignment and the host's byte order
// does not matter. The caller makes sure the bytes exist.
inline uint16_t u16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}
// Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
inline uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint64_t u64(const uint8_t* p) {
    return uint64_t(u32(p)) | uint64_t(u32(p + 4)) << 32;
}

// Compressed bytes of a member pulled from the file a piece at a time.
struct FileSource {
    // Borrowed from the archive; nothing here closes it.
    int fd;
    uint64_t offset;
    // Lets read() tell a file that could not be read from compressed data that is damaged, since
    // the inflater sees just a short source in both cases.
    bool failed = false;
};
// Source callback for the inflater: returns the number of bytes delivered, which may be less than
// capacity, or 0 on failure. It does not know where the member ends; the compressed size is passed
// to the inflater for that.
size_t readSource(void* context, uint8_t* buffer, size_t capacity) {
    auto* source = static_cast<FileSource*>(context);
    for (;;) {
        ssize_t n = pread(source->fd, buffer, capacity, off_t(source->offset));
        if (n < 0 && errno == EINTR) continue;
        // End of file counts as a failure too, because dataOffset() has already placed the
        // member's data before the directory.
        if (n <= 0) {
            source->failed = true;
            return 0;
        }
        source->offset += uint64_t(n);
        return size_t(n);
    }
}

// Bytes of a member in memory.
struct MemorySource {
    const uint8_t* at;
    size_t left;
};
// The in-memory counterpart of readSource: it returns 0 once the member's bytes are used up, and
// needs no failure flag.
size_t readMemory(void* context, uint8_t* buffer, size_t capacity) {
    auto* source = static_cast<MemorySource*>(context);
    size_t n = std::min(capacity, source->left);
    memcpy(buffer, source->at, n);
    source->at += n;
    source->left -= n;
    return n;
}

// Tables for taking the CRC eight bytes at a time. t[0] is the usual table for one byte; t[s][i]
// is the effect of byte i followed by s zero bytes, which is why each table is built from the one
// before it.
struct CrcTables {
    uint32_t t[8][256];
    constexpr CrcTables() : t() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        for (uint32_t i = 0; i < 256; ++i)
            for (int s = 1; s < 8; ++s) t[s][i] = (t[s - 1][i] >> 8) ^ t[0][t[s - 1][i] & 0xFF];
    }
};
constexpr CrcTables kCrc;

} // namespace

// Pass 0 to start, or an earlier result to continue: the inversions at the end of one call and the
// start of the next cancel out, so a block may be split anywhere. With no data, crc comes back
// unchanged.
uint32_t zipCrc32(uint32_t crc, const uint8_t* data, size_t size) {
    uint32_t c = ~crc;
    for (; size >= 8; size -= 8, data += 8) {
        // The running value is 32 bits wide, so it mixes into the first four bytes alone.
        uint32_t lo = c ^ u32(data);
        uint32_t hi = u32(data + 4);
        // The first byte has seven more behind it and takes t[7]; the eighth has none and takes
        // t[0].
        c = kCrc.t[7][lo & 0xFF] ^ kCrc.t[6][(lo >> 8) & 0xFF] ^ kCrc.t[5][(lo >> 16) & 0xFF] ^
            kCrc.t[4][lo >> 24] ^ kCrc.t[3][hi & 0xFF] ^ kCrc.t[2][(hi >> 8) & 0xFF] ^
            kCrc.t[1][(hi >> 16) & 0xFF] ^ kCrc.t[0][hi >> 24];
    }
    // The last 0 to 7 bytes go one at a time.
    for (; size > 0; --size) c = kCrc.t[0][(c ^ *data++) & 0xFF] ^ (c >> 8);
    return ~c;
}

const char* zipErrorText(ZipError error) {
    switch (error) {
    case ZipError::None: return "no error";
    case ZipError::NoEndRecord: return "no ZIP end record: not a JAR archive, or a truncated one";
    case ZipError::EmptyFile: return "the file is empty";
    case ZipError::Unsupported: return "a split or ZIP64 archive beyond 4 GB is not supported";
    case ZipError::TooManyEntries: return "more than 65,535 members";
    case ZipError::BadDirectory: return "the central directory is damaged";
    case ZipError::ReadFailed: return "the file cannot be read, or ends early";
    case ZipError::NoMemory: return "no memory to read it";
    case ZipError::NotFound: return "no such member";
    case ZipError::BadLocalHeader: return "a member's local header is damaged";
    case ZipError::UnsupportedMethod: return "a member's compression method is not supported";
    case ZipError::Encrypted: return "a member is encrypted";
    case ZipError::SizeMismatch: return "a member's sizes do not agree";
    case ZipError::CorruptData: return "a member's compressed data is damaged";
    case ZipError::BadCrc: return "a member's CRC-32 does not match its data";
    }
    // Reached by a value outside the cases above; without a default label the compiler can warn
    // about an enumerator that has no text.
    return "unknown error";
}

// Stores the text and passes the error through, so a caller can refuse in one return statement. It
// is const because the const walk uses it as well.
ZipError ZipArchive::refuse(ZipError error, std::string text) const {
    detail_ = std::move(text);
    return error;
}

// Takes the size once; readAt() checks against that figure even if the file changes later. The
// descriptor is borrowed and must stay open while the archive is used. A bad descriptor is not
// reported here.
ZipArchive ZipArchive::overFile(int fd) {
    ZipArchive archive;
    archive.fd_ = fd;
    struct stat st;
    if (fd >= 0 && fstat(fd, &st) == 0 && st.st_size > 0) archive.size_ = uint64_t(st.st_size);
    return archive;
}

// For members whose records are known already: skips open() and reads no directory, so it sets
// neither the member count nor the directory size that the walk needs. The offset is cut to the
// file's size because dataOffset() uses it as the limit for member data.
ZipArchive ZipArchive::forMembers(int fd, uint64_t directoryOffset) {
    ZipArchive archive = overFile(fd);
    archive.directoryOffset_ = std::min(directoryOffset, archive.size_);
    archive.open_ = true;
    return archive;
}

// The bytes are not copied and must outlive the archive. A null pointer counts as size 0, which
// open() answers with EmptyFile.
ZipArchive ZipArchive::overMemory(const uint8_t* data, size_t size) {
    ZipArchive archive;
    archive.memory_ = data;
    archive.size_ = data ? size : 0;
    return archive;
}

// Reads all of size or answers false, in which case the buffer may be partly filled.
bool ZipArchive::readAt(uint64_t offset, void* buffer, size_t size) const {
    // Compares by subtraction, since offset + size could wrap. With size_ 100 and offset 90, a
    // size of 20 is refused because 10 bytes are left.
    if (offset > size_ || size > size_ - offset) return false;
    if (size == 0) return true;
    if (memory_) {
        memcpy(buffer, memory_ + offset, size);
        return true;
    }
    auto* out = static_cast<uint8_t*>(buffer);
    while (size > 0) {
        ssize_t n = pread(fd_, out, size, off_t(offset));
        if (n < 0 && errno == EINTR) continue;
        // Zero here means that the file has become shorter since its size was taken.
        if (n <= 0) return false;
        out += n;
        offset += uint64_t(n);
        size -= size_t(n);
    }
    return true;
}

// Locates the end record, takes the directory's place and count from it and checks them against
// the file. The directory's records are not looked at until forEachEntry(). open_ is cleared first
// and set last, so a failed call leaves the archive closed.
ZipError ZipArchive::open() {
    open_ = false;
    detail_.clear();
    if (size_ == 0) return ZipError::EmptyFile;
    if (size_ < kEndSize) return ZipError::NoEndRecord;
    size_t tail = size_t(std::min<uint64_t>(size_, kEndSize + kMaxComment));
    std::vector<uint8_t> buffer;
    try {
        buffer.resize(tail);
    } catch (const std::bad_alloc&) {
        return ZipError::NoMemory;
    }
    if (!readAt(size_ - tail, buffer.data(), tail)) return ZipError::ReadFailed;

    // The last end record whose comment runs exactly to the end of the file.
    const uint8_t* end = nullptr;
    // Walks back from the last place where an end record fits. The test comes before the
    // decrement, so offset 0 is tried and the unsigned counter ends the loop there. With a tail of
    // 100 and a 5-byte comment the match is at 73: 22 + 5 = 100 - 73.
    for (size_t at = tail - kEndSize + 1; at-- > 0;) {
        const uint8_t* p = buffer.data() + at;
        if (u32(p) == kEndSignature && kEndSize + u16(p + 20) == tail - at) {
            end = p;
            break;
        }
    }
    if (!end) return ZipError::NoEndRecord;
    // From an offset in the tail buffer to one in the file: for 100,000 bytes the tail starts at
    // 34,443.
    uint64_t endOffset = size_ - tail + uint64_t(end - buffer.data());

    uint16_t disk = u16(end + 4), directoryDisk = u16(end + 6);
    uint16_t entriesHere = u16(end + 8), entries = u16(end + 10);
    uint32_t directorySize = u32(end + 12), directoryOffset = u32(end + 16);
    if (disk != 0 || directoryDisk != 0 || entriesHere != entries)
        return refuse(ZipError::Unsupported, "the archive is split into parts");
    // Stored before the ZIP64 step, which reads these fields to judge a missing locator and
    // overwrites them when it finds a record.
    directoryOffset_ = directoryOffset;
    directorySize_ = directorySize;
    entryCount_ = entries;
    // A field at its largest may stand for a ZIP64 value, or be just that value: 65,535
    // members fit the plain record.
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        if (ZipError error = readZip64End(endOffset); error != ZipError::None) return error;
    }
    // The directory has to end at or before the end record; the sum is made in 64 bits so that it
    // cannot wrap.
    if (uint64_t(directoryOffset_) + directorySize_ > endOffset)
        return refuse(ZipError::BadDirectory, "the directory lies outside the file");
    // A record takes at least 46 bytes, so 10 members need a directory of 460 bytes or more.
    if (uint64_t(entryCount_) * kCentralSize > directorySize_)
        return refuse(ZipError::BadDirectory,
                      "the end record counts more members than the directory holds");
    open_ = true;
    return ZipError::None;
}

// Follows the locator just before the end record to the ZIP64 end record and replaces the
// directory fields with its values. None without a locator means that the plain fields stand as
// they are.
ZipError ZipArchive::readZip64End(uint64_t endOffset) {
    uint8_t locator[kZip64LocatorSize];
    // The order matters: the size test keeps the subtraction from wrapping, and the locator is
    // examined only once it has been read.
    if (endOffset < kZip64LocatorSize ||
        !readAt(endOffset - kZip64LocatorSize, locator, sizeof locator) ||
        u32(locator) != kZip64LocatorSignature) {
        if (directorySize_ == 0xFFFFFFFF || directoryOffset_ == 0xFFFFFFFF)
            return refuse(ZipError::Unsupported, "ZIP64 sizes without a ZIP64 end record");
        return ZipError::None; // exactly 65,535 members
    }
    uint64_t recordOffset = u64(locator + 8);
    uint8_t record[kZip64EndSize];
    if (u32(locator + 4) != 0 || u32(locator + 16) > 1 ||
        recordOffset > endOffset - kZip64LocatorSize - kZip64EndSize ||
        !readAt(recordOffset, record, sizeof record) || u32(record) != kZip64EndSignature)
        return refuse(ZipError::BadDirectory, "the ZIP64 end record is damaged");
    uint64_t entriesHere = u64(record + 24), entries = u64(record + 32);
    uint64_t directorySize = u64(record + 40), directoryOffset = u64(record + 48);
    if (u32(record + 16) != 0 || u32(record + 20) != 0 || entriesHere != entries)
        return refuse(ZipError::Unsupported, "the archive is split into parts");
    if (entries > kZipMaxEntries) return ZipError::TooManyEntries;
    // Below this limit the sum in the next check cannot overflow and the casts to 32 bits lose
    // nothing.
    if (directorySize >= 0xFFFFFFFF || directoryOffset >= 0xFFFFFFFF)
        return refuse(ZipError::Unsupported, "the directory lies beyond 4 GB");
    if (directoryOffset + directorySize > recordOffset)
        return refuse(ZipError::BadDirectory, "the directory lies outside the file");
    directoryOffset_ = directoryOffset;
    directorySize_ = uint32_t(directorySize);
    entryCount_ = uint32_t(entries);
    return ZipError::None;
}

// Calls visit for each member in directory order until it returns false; stopping early still
// answers None. The name points into a buffer that is freed on return, so a visitor that keeps it
// must copy it.
ZipError ZipArchive::forEachEntry(const Visitor& visit) const {
    if (!open_) return ZipError::NoEndRecord;
    // A failed allocation becomes NoMemory instead of an exception.
    std::unique_ptr<uint8_t[]> directory(new (std::nothrow) uint8_t[directorySize_ + 1]);
    if (!directory) return ZipError::NoMemory;
    if (!readAt(directoryOffset_, directory.get(), directorySize_)) return ZipError::ReadFailed;

    // Checks every record before the first is handed over, so that an archive is either
    // whole or refused, whichever member is asked for.
    for (int pass = 0; pass < 2; ++pass) {
        size_t at = 0;
        for (uint32_t i = 0; i < entryCount_; ++i) {
            // Names the record counting from 1, as the message is meant for people.
            auto bad = [&](const char* what) {
                return refuse(ZipError::BadDirectory,
                              "central directory record " + std::to_string(i + 1) + ": " + what);
            };
            // The subtraction cannot wrap: at moves on only after the whole record, variable part
            // included, was found to fit.
            if (directorySize_ - at < kCentralSize) return bad("it runs past the directory");
            const uint8_t* r = directory.get() + at;
            if (u32(r) != kCentralSignature) return bad("no record signature");
            ZipMember m;
            m.flags = u16(r + 8);
            m.method = u16(r + 10);
            m.crc32 = u32(r + 16);
            m.compressedSize = u32(r + 20);
            m.uncompressedSize = u32(r + 24);
            size_t nameLength = u16(r + 28);
            // Lengths of the name, the extra field and the comment, which follow the fixed part in
            // that order.
            size_t variable = nameLength + u16(r + 30) + u16(r + 32);
            uint16_t startDisk = u16(r + 34);
            m.localHeaderOffset = u32(r + 42);
            if (directorySize_ - at - kCentralSize < variable)
                return bad("its name, extra field or comment runs past the directory");
            // ZIP64 sizes of single members are not read from the extra field; such an archive is
            // refused as a whole.
            if (m.compressedSize == 0xFFFFFFFF || m.uncompressedSize == 0xFFFFFFFF ||
                m.localHeaderOffset == 0xFFFFFFFF || startDisk != 0)
                return refuse(ZipError::Unsupported, "central directory record " +
                                                         std::to_string(i + 1) +
                                                         ": ZIP64 sizes or another disk");
            // The member's local header and data lie before the directory.
            if (uint64_t(m.localHeaderOffset) + kLocalSize + nameLength + m.compressedSize >
                directoryOffset_)
                return bad("its member lies past the start of the directory");
            std::string_view name(reinterpret_cast<const char*>(r + kCentralSize), nameLength);
            if (name.find('\0') != std::string_view::npos) return bad("its name holds a NUL");
            // A record with a 9-byte name and nothing else advances by 46 + 9 = 55.
            at += kCentralSize + variable;
            // Leaves the inner loop, which ends the walk too because this is the last pass.
            if (pass == 1 && !visit(name, m)) break;
        }
    }
    return ZipError::None;
}

// Finds where a member's data starts, after checking that its local header agrees with the
// directory. *offset is written on success alone.
ZipError ZipArchive::dataOffset(const ZipMember& member, std::string_view name,
                                uint64_t* offset) const {
    if (!open_) return ZipError::NoEndRecord;
    if (member.flags & (kFlagEncrypted | kFlagStrongEncryption)) return ZipError::Encrypted;
    // 0 is stored, 8 is deflate.
    if (member.method != 0 && member.method != 8) return ZipError::UnsupportedMethod;
    uint8_t local[kLocalSize];
    if (!readAt(member.localHeaderOffset, local, kLocalSize)) return ZipError::ReadFailed;
    if (u32(local) != kLocalSignature || u16(local + 8) != member.method)
        return ZipError::BadLocalHeader;
    size_t nameLength = u16(local + 26);
    // Uses the local header's own lengths, since its extra field may differ from the directory's.
    // A header at 100 with a 9-byte name and 4 extra bytes gives 100 + 30 + 9 + 4 = 143.
    uint64_t dataOffset =
        uint64_t(member.localHeaderOffset) + kLocalSize + nameLength + u16(local + 28);
    // Equal name lengths also keep the comparison below inside name.
    if (nameLength != name.size() || dataOffset + member.compressedSize > directoryOffset_)
        return ZipError::BadLocalHeader;
    // Compares in pieces, so a name of up to 65,535 bytes needs no allocation: 300 bytes go as 256
    // and 44.
    char localName[256];
    for (size_t done = 0; done < nameLength; done += sizeof localName) {
        size_t n = std::min(sizeof localName, nameLength - done);
        if (!readAt(member.localHeaderOffset + kLocalSize + done, localName, n))
            return ZipError::ReadFailed;
        if (memcmp(localName, name.data() + done, n) != 0) return ZipError::BadLocalHeader;
    }
    // Stored data is copied by its unpacked size, so a difference would make the copy run past the
    // member or stop short.
    if (member.method == 0 && member.compressedSize != member.uncompressedSize)
        return ZipError::SizeMismatch;
    *offset = dataOffset;
    return ZipError::None;
}

// Unpacks a whole member and checks its CRC. On failure output may hold part of the data.
// *inflateError is written only when the inflater ran and its source did not cause the error.
ZipError ZipArchive::read(const ZipMember& member, std::string_view name, uint8_t* output,
                          size_t outputSize, InflateError* inflateError) const {
    if (!open_) return ZipError::NoEndRecord;
    // An encrypted member or an unknown method is let through here, so that dataOffset() reports
    // that more telling error instead.
    if (outputSize != member.uncompressedSize &&
        !(member.flags & (kFlagEncrypted | kFlagStrongEncryption)) &&
        (member.method == 0 || member.method == 8))
        return ZipError::SizeMismatch;
    uint64_t dataOffset = 0;
    // The local variable hides the method of the same name, hence this->.
    if (ZipError error = this->dataOffset(member, name, &dataOffset); error != ZipError::None)
        return error;

    if (member.method == 0) {
        if (!readAt(dataOffset, output, outputSize)) return ZipError::ReadFailed;
    } else {
        // The compressed bytes are pulled through a small stage, never held whole.
        InflateError error;
        if (memory_) {
            error = inflateRaw(memory_ + dataOffset, member.compressedSize, output, outputSize);
        } else {
            FileSource source{fd_, dataOffset};
            error = inflateRawFrom(readSource, &source, member.compressedSize, output, outputSize);
            // Tested before CorruptData, as a failed read also makes the inflater fail.
            if (source.failed && error != InflateError::None) return ZipError::ReadFailed;
        }
        if (inflateError) *inflateError = error;
        if (error != InflateError::None) return ZipError::CorruptData;
    }
    // Covers stored and deflated members alike; an empty one gives 0.
    if (zipCrc32(0, output, outputSize) != member.crc32) return ZipError::BadCrc;
    return ZipError::None;
}

// Fills output with the member's first bytes, or with all of them when it is shorter: a 10-byte
// member and room for 16 give 10. The CRC is not checked, since it covers the whole member. The
// count is not returned; the caller works it out from the member's size.
ZipError ZipArchive::readPrefix(const ZipMember& member, std::string_view name, uint8_t* output,
                                size_t outputSize) const {
    uint64_t dataOffset = 0;
    if (ZipError error = this->dataOffset(member, name, &dataOffset); error != ZipError::None)
        return error;
    size_t want = std::min<size_t>(outputSize, member.uncompressedSize);
    if (member.method == 0)
        return readAt(dataOffset, output, want) ? ZipError::None : ZipError::ReadFailed;
    size_t written = 0;
    InflateError error;
    if (memory_) {
        MemorySource source{memory_ + dataOffset, member.compressedSize};
        error = inflateRawPrefixFrom(readMemory, &source, member.compressedSize, output, want,
                                     &written);
    } else {
        FileSource source{fd_, dataOffset};
        error = inflateRawPrefixFrom(readSource, &source, member.compressedSize, output, want,
                                     &written);
    }
    // Data that ends before the wanted length is an error even if the inflater reports none.
    return error == InflateError::None && written == want ? ZipError::None : ZipError::CorruptData;
}
