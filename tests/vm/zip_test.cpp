/*
 * Checks the archive reader against archives built in memory, written by Python and Info-ZIP, and
 * found on the system. findMember and readMember chain the usual order of calls, open, walk the
 * directory, read, and return the first error met. The damage tests patch header fields at offsets
 * that TestArchive recorded while building and expect a particular error for each. Where contents
 * matter, they are compared with the source bytes, with unzip or with zlib, so the reader is not
 * measured by its own answers.
 */
#include "tests/vm/deflate_corpus.h"
#include "tests/vm/shell_command.h"
#include "tests/vm/test_archive.h"
#include "vm/zip.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace deflate_test;

namespace {

// Gives a test a directory of its own and removes it with its contents when the test leaves, also
// through a failed ASSERT.
struct TempDir {
    TempDir() {
        // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a modifiable string.
        std::string pattern = (fs::temp_directory_path() / "zip-test-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// The order matters: the damage cases address entries by index. 0 is stored, 1 is deflated with a
// 10-character name, and 2 is a directory entry without data.
TestArchive sampleArchive() {
    TestArchive a;
    a.entries.push_back({"META-INF/MANIFEST.MF", toBytes("Manifest-Version: 1.0\r\n"), 0});
    Bytes text = syntheticSamples()[5].second;
    a.entries.push_back({"Main.class", text, 8});
    a.entries.push_back({"res/", {}, 0});
    return a;
}

// The first entry of that name (exact bytes) in directory order.
ZipError findMember(const ZipArchive& zip, std::string_view name, ZipMember* member) {
    // Stopping the walk from the callback still gives None, so a separate flag has to tell a hit
    // from a walk that reached the end.
    bool found = false;
    ZipError error = zip.forEachEntry([&](std::string_view entry, const ZipMember& m) {
        if (entry != name) return true;
        *member = m;
        found = true;
        return false;
    });
    if (error != ZipError::None) return error;
    return found ? ZipError::None : ZipError::NotFound;
}

// Opens an archive in memory and reads the named member.
ZipError readMember(const Bytes& archive, const std::string& name, Bytes* data = nullptr) {
    ZipArchive zip = ZipArchive::overMemory(archive.data(), archive.size());
    if (ZipError e = zip.open(); e != ZipError::None) return e;
    ZipMember m;
    if (ZipError e = findMember(zip, name, &m); e != ZipError::None) return e;
    // Sized from the directory, as read() accepts no other output size. A damaged size field
    // therefore also changes this buffer.
    Bytes out(m.uncompressedSize);
    ZipError e = zip.read(m, name, out.data(), out.size());
    // Filled even when read() fails, but left untouched when opening or finding the member failed.
    if (data) *data = out;
    return e;
}

TEST(ZipCrc32, KnownValues) {
    EXPECT_EQ(zipCrc32(0, nullptr, 0), 0u);
    // The published check value of CRC-32 for these nine digits.
    EXPECT_EQ(zipCrc32(0, reinterpret_cast<const uint8_t*>("123456789"), 9), 0xCBF43926u);
    Bytes random = syntheticSamples()[3].second;
    // Feeding the first result into the second call must equal one pass over the whole. Split 0
    // makes the first part empty. The sample has to hold at least 12345 bytes, or size() - split
    // would wrap around.
    for (size_t split : {size_t(0), size_t(1), size_t(7), size_t(12345)}) {
        uint32_t crc = zipCrc32(0, random.data(), split);
        crc = zipCrc32(crc, random.data() + split, random.size() - split);
        EXPECT_EQ(crc, uint32_t(crc32(0, random.data(), uInt(random.size()))));
    }
}

TEST(ZipArchiveRead, StoredDeflatedAndDirectoryEntries) {
    TestArchive a = sampleArchive();
    Bytes bytes = a.build();
    for (const auto& e : a.entries) {
        Bytes data;
        SCOPED_TRACE(e.name);
        EXPECT_EQ(readMember(bytes, e.name, &data), ZipError::None);
        EXPECT_TRUE(data == e.data);
    }
    // Names are compared byte for byte, so another case is another name.
    EXPECT_EQ(readMember(bytes, "main.class"), ZipError::NotFound);
    ZipArchive zip = ZipArchive::overMemory(bytes.data(), bytes.size());
    ASSERT_EQ(zip.open(), ZipError::None);
    std::vector<std::string> names;
    EXPECT_EQ(zip.forEachEntry([&](std::string_view n, const ZipMember&) {
        names.emplace_back(n);
        return true;
    }),
              ZipError::None);
    // The walk follows the directory's order and reports the directory entry "res/" like any
    // other.
    EXPECT_EQ(names, (std::vector<std::string>{"META-INF/MANIFEST.MF", "Main.class", "res/"}));
}

TEST(ZipArchiveRead, EndRecordAfterAComment) {
    // 65535 is the most a 16-bit comment length can express, which puts the end record 22 + 65535
    // = 65557 bytes before the end of the file. The third comment contains a false end signature,
    // which a search from the end meets before the real one.
    for (std::string comment : {std::string("built by hand"), std::string(65535, 'c'),
                                std::string("PK\5\6") + " not an end record"}) {
        TestArchive a = sampleArchive();
        a.comment = comment;
        Bytes bytes = a.build();
        SCOPED_TRACE(comment.size());
        EXPECT_EQ(readMember(bytes, "Main.class"), ZipError::None);
    }
    // A comment longer than the end record says, or one past 64 KB, hides the record.
    TestArchive a = sampleArchive();
    a.comment = "xyz";
    Bytes bytes = a.build();
    // The record now announces 3 comment bytes while 4 follow it.
    bytes.push_back('!');
    EXPECT_EQ(readMember(bytes, "Main.class"), ZipError::NoEndRecord);
}

// One way to damage the sample: breakIt patches the bytes using the offsets in the archive, then
// reading the member must give the expected error. A case names another member when the damage
// sits in that member's own headers or data.
struct Breakage {
    const char* name;
    std::function<void(TestArchive&, Bytes&)> breakIt;
    ZipError expected;
    const char* member = "Main.class";
};

TEST(ZipArchiveRead, HostileArchivesAreRefused) {
    // Offsets count from the start of a record. In the end record 4 is the disk number, 8 and 10
    // the entry counts, 12 the directory's size and 16 its offset. In a central header 8 holds the
    // flags, 10 the method, 16 the CRC-32, 20 and 24 the compressed and uncompressed sizes, 28 the
    // name length, 42 the local header's offset and 46 the name. The overlong name belongs to
    // entry 2, yet reading entry 1 must fail too. 21 bytes are one short of an end record.
    const Breakage cases[] = {
        {"too short", [](TestArchive&, Bytes& b) { b.resize(21); }, ZipError::NoEndRecord},
        {"no end signature", [](TestArchive& a, Bytes& b) { b[a.endOffset] = 'X'; },
         ZipError::NoEndRecord},
        {"directory past the end record",
         [](TestArchive& a, Bytes& b) { set32(b, a.endOffset + 16, uint32_t(a.endOffset)); },
         ZipError::BadDirectory},
        {"directory size past the file",
         [](TestArchive& a, Bytes& b) { set32(b, a.endOffset + 12, 0x7FFFFFF0); },
         ZipError::BadDirectory},
        {"more entries than fit",
         [](TestArchive& a, Bytes& b) {
             // Both counts change together so that they still agree. 900 headers of at least 46
             // bytes need 41,400 bytes, far more than the directory of three entries has.
             set16(b, a.endOffset + 8, 900);
             set16(b, a.endOffset + 10, 900);
         },
         ZipError::BadDirectory},
        {"split archive", [](TestArchive& a, Bytes& b) { set16(b, a.endOffset + 4, 1); },
         ZipError::Unsupported},
        {"ZIP64 marker", [](TestArchive& a, Bytes& b) { set32(b, a.endOffset + 16, 0xFFFFFFFF); },
         ZipError::Unsupported},
        {"central signature", [](TestArchive& a, Bytes& b) { b[a.centralOffsets[1]] = 'Q'; },
         ZipError::BadDirectory},
        {"name runs past the directory",
         [](TestArchive& a, Bytes& b) { set16(b, a.centralOffsets[2] + 28, 0xFFFF); },
         ZipError::BadDirectory},
        {"local header offset past the data",
         [](TestArchive& a, Bytes& b) {
             // Ten bytes before the directory there is no room left for a 30-byte local header.
             set32(b, a.centralOffsets[1] + 42, uint32_t(a.directoryOffset - 10));
         },
         ZipError::BadDirectory},
        {"compressed size past the directory",
         [](TestArchive& a, Bytes& b) { set32(b, a.centralOffsets[1] + 20, 0x7FFFFFFF); },
         ZipError::BadDirectory},
        {"NUL in a name", [](TestArchive& a, Bytes& b) { b[a.centralOffsets[2] + 46] = 0; },
         ZipError::BadDirectory, "res/"},
        {"local signature", [](TestArchive& a, Bytes& b) { b[a.localOffsets[1]] = 'Q'; },
         ZipError::BadLocalHeader},
        {"local name differs", [](TestArchive& a, Bytes& b) { b[a.localOffsets[1] + 30] = 'X'; },
         ZipError::BadLocalHeader},
        {"local extra runs into the directory",
         [](TestArchive& a, Bytes& b) { set16(b, a.localOffsets[1] + 28, 0xFFFF); },
         ZipError::BadLocalHeader},
        {"local method differs",
         [](TestArchive& a, Bytes& b) { set16(b, a.localOffsets[1] + 8, 0); },
         ZipError::BadLocalHeader},
        {"unknown method",
         [](TestArchive& a, Bytes& b) {
             // Changed in both headers: a method that differs between them gives BadLocalHeader,
             // as in the case above, and would hide the error wanted here.
             set16(b, a.centralOffsets[1] + 10, 12);
             set16(b, a.localOffsets[1] + 8, 12);
         },
         ZipError::UnsupportedMethod},
        {"encrypted", [](TestArchive& a, Bytes& b) { set16(b, a.centralOffsets[1] + 8, 1); },
         ZipError::Encrypted},
        {"stored sizes differ",
         [](TestArchive& a, Bytes& b) { set32(b, a.centralOffsets[0] + 24, 4); },
         ZipError::SizeMismatch, "META-INF/MANIFEST.MF"},
        {"CRC-32", [](TestArchive& a, Bytes& b) { b[a.centralOffsets[1] + 16] ^= 1; },
         ZipError::BadCrc},
        {"stored data changed", [](TestArchive& a, Bytes& b) { b[a.localOffsets[0] + 55] ^= 1; },
         ZipError::BadCrc, "META-INF/MANIFEST.MF"},
        {"deflated data broken",
         [](TestArchive& a, Bytes& b) {
             // The data follows the 30-byte local header and the 10 characters of "Main.class".
             size_t data = a.localOffsets[1] + 30 + 10;
             // The low three bits of 0xFF are all set: last block, type 3, which deflate reserves.
             b[data] = 0xFF; // block type 3
         },
         ZipError::CorruptData},
        {"uncompressed size too large",
         [](TestArchive& a, Bytes& b) {
             // The stream itself is intact but ends one byte before the output is full, and that
             // has to count as corrupt data.
             uint32_t size = get32(b, a.centralOffsets[1] + 24);
             set32(b, a.centralOffsets[1] + 24, size + 1);
         },
         ZipError::CorruptData},
    };
    for (const Breakage& c : cases) {
        SCOPED_TRACE(c.name);
        TestArchive a = sampleArchive();
        Bytes bytes = a.build();
        // The undamaged archive must read first, so that the error below can come from the patch
        // alone. Each case builds a fresh archive, so damage does not add up.
        ASSERT_EQ(readMember(bytes, c.member), ZipError::None);
        c.breakIt(a, bytes);
        EXPECT_EQ(readMember(bytes, c.member), c.expected);
    }
}

// A prefix reads only as far as it needs: data broken further on does not matter to it.
TEST(ZipArchiveRead, APrefixReadsOnlyWhatItNeeds) {
    Bytes text;
    // The seven letters move up by one every 700 bytes: 'p' at index 0 has become 'u' at index
    // 3500, where i / 700 is 5.
    for (int i = 0; i < 4000; ++i) text.push_back(uint8_t("prefix "[i % 7] + i / 700));
    // Method 0 is stored and 8 is deflated; the two stop early in different ways.
    for (uint16_t method : {uint16_t(0), uint16_t(8)}) {
        SCOPED_TRACE(method);
        TestArchive a;
        a.entries.push_back({"client.dll", text, method});
        Bytes bytes = a.build();
        ZipArchive zip = ZipArchive::overMemory(bytes.data(), bytes.size());
        ASSERT_EQ(zip.open(), ZipError::None);
        ZipMember m;
        ASSERT_EQ(findMember(zip, "client.dll", &m), ZipError::None);
        // Breaks the last bytes of the data: the whole read fails, the prefix does not.
        size_t end = a.localOffsets[0] + 30 + 10 + m.compressedSize;
        // XOR with a nonzero mask changes each of the eight bytes, whatever it held.
        for (size_t i = end - 8; i < end; ++i) bytes[i] ^= 0x5A;
        Bytes whole(m.uncompressedSize);
        EXPECT_NE(zip.read(m, "client.dll", whole.data(), whole.size()), ZipError::None);
        for (size_t n : {size_t(1), size_t(64), size_t(300)}) {
            Bytes head(n);
            // Success here with the end of the member damaged shows that a prefix read does not
            // vouch for the member's CRC-32, which covers the whole data.
            ASSERT_EQ(zip.readPrefix(m, "client.dll", head.data(), n), ZipError::None) << n;
            EXPECT_TRUE(std::equal(head.begin(), head.end(), text.begin())) << n;
        }
    }
}

// 65,535 members fit the plain end record; more need ZIP64, whose counts are read and refused.
TEST(ZipArchiveFile, MemberCountsAtTheLimit) {
    TempDir dir;
    // 65535 is the largest value of the 16-bit count and also serves as the ZIP64 marker, so the
    // reader must take it as a plain count when no ZIP64 record is there.
    for (int count : {65535, 65536}) {
        SCOPED_TRACE(count);
        fs::path file = dir.path / ("m" + std::to_string(count) + ".zip");
        // Python's zipfile writes what archivers write at these counts.
        shellOutput("python3 -c \"import zipfile\n"
                    "with zipfile.ZipFile('" +
                    file.string() +
                    "', 'w') as z:\n"
                    "    for i in range(" +
                    std::to_string(count) + "): z.writestr('m%d' % i, b'x')\"");
        int fd = open(file.c_str(), O_RDONLY);
        ZipArchive zip = ZipArchive::overFile(fd);
        if (count == 65535) {
            ASSERT_EQ(zip.open(), ZipError::None);
            EXPECT_EQ(zip.entryCount(), 65535u);
            uint32_t seen = 0;
            EXPECT_EQ(zip.forEachEntry([&](std::string_view, const ZipMember&) {
                ++seen;
                return true;
            }),
                      ZipError::None);
            EXPECT_EQ(seen, 65535u);
        } else {
            // TooManyEntries and not Unsupported: the true count was read from the ZIP64 record
            // and then refused.
            EXPECT_EQ(zip.open(), ZipError::TooManyEntries);
        }
        close(fd);
    }
    // A ZIP64 end record whose values fit the plain widths stands for them.
    TestArchive a = sampleArchive();
    Bytes bytes = a.build();
    // The plain end record is set aside because the ZIP64 record and its locator have to stand
    // between the directory and it.
    Bytes end(bytes.begin() + a.endOffset, bytes.end());
    bytes.resize(a.endOffset);
    // The locator below must point at this offset.
    size_t record = bytes.size();
    put32(bytes, 0x06064B50);
    // Each pair of calls writes one 32-bit word. The first two form the 64-bit record size 44,
    // which is the 56 bytes of the record without its first 12.
    for (uint32_t word : {44u, 0u, 45u, 0u}) put16(bytes, word), put16(bytes, 0);
    // Zero-fills up to byte 24, where the 64-bit fields begin.
    bytes.resize(record + 24, 0);
    // Entries on this disk, entries in total, directory size and directory offset, each written
    // low half first: 24 + 4 * 8 = 56 bytes.
    for (uint64_t v : {uint64_t(3), uint64_t(3), uint64_t(a.endOffset - a.directoryOffset),
                       uint64_t(a.directoryOffset)})
        put32(bytes, uint32_t(v)), put32(bytes, uint32_t(v >> 32));
    // The 20-byte locator: signature, disk 0, the record's offset in two halves, and one disk in
    // total.
    put32(bytes, 0x07064B50);
    put32(bytes, 0);
    put32(bytes, uint32_t(record));
    put32(bytes, 0);
    put32(bytes, 1);
    // All ones in the counts and the offset send the reader to the ZIP64 record for the values.
    // The directory size at 12 keeps its plain value.
    set16(end, 8, 0xFFFF);
    set16(end, 10, 0xFFFF);
    set32(end, 16, 0xFFFFFFFF);
    bytes.insert(bytes.end(), end.begin(), end.end());
    EXPECT_EQ(readMember(bytes, "Main.class"), ZipError::None);
    // Without its locator the markers stand for nothing.
    set32(bytes, bytes.size() - 22 - 20, 0);
    // The zeroed word was the locator's signature, 22 + 20 = 42 bytes before the end. The markers
    // then give the same answer as the lone marker among the damage cases.
    EXPECT_EQ(readMember(bytes, "Main.class"), ZipError::Unsupported);
}

TEST(ZipArchiveRead, OutputOfAnotherSizeIsRefused) {
    Bytes bytes = sampleArchive().build();
    ZipArchive zip = ZipArchive::overMemory(bytes.data(), bytes.size());
    ASSERT_EQ(zip.open(), ZipError::None);
    ZipMember m;
    ASSERT_EQ(findMember(zip, "Main.class", &m), ZipError::None);
    // One byte too many is refused outright; the surplus is not left unfilled.
    Bytes out(m.uncompressedSize + 1);
    EXPECT_EQ(zip.read(m, "Main.class", out.data(), out.size()), ZipError::SizeMismatch);
}

TEST(ZipArchiveFile, FileShortenedAfterOpeningFailsTheRead) {
    TempDir dir;
    Bytes bytes = sampleArchive().build();
    fs::path file = dir.path / "a.jar";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<char*>(bytes.data()), bytes.size());
    int fd = open(file.c_str(), O_RDONLY);
    ZipArchive zip = ZipArchive::overFile(fd);
    ASSERT_EQ(zip.open(), ZipError::None);
    ZipMember m;
    ASSERT_EQ(findMember(zip, "Main.class", &m), ZipError::None);
    // Keeps the 30-byte header and the 10-character name and cuts off the data, so the headers
    // still agree and it is fetching the data that fails.
    truncate(file.c_str(), m.localHeaderOffset + 40);
    Bytes out(m.uncompressedSize);
    EXPECT_EQ(zip.read(m, "Main.class", out.data(), out.size()), ZipError::ReadFailed);
    close(fd);
}

// An archive as Info-ZIP writes it when streaming: stored and deflated members with data
// descriptors, and a comment.
TEST(ZipArchiveFile, InfoZipArchiveMatchesUnzip) {
    TempDir dir;
    fs::create_directories(dir.path / "res");
    auto samples = syntheticSamples();
    std::ofstream(dir.path / "notes.txt") << "stored because of its suffix\n";
    // Samples 0 and 1 are left out here; the member count at the end depends on that.
    for (size_t i = 2; i < samples.size(); ++i)
        std::ofstream(dir.path / "res" / ("s" + std::to_string(i) + ".bin"), std::ios::binary)
            .write(reinterpret_cast<const char*>(samples[i].second.data()),
                   samples[i].second.size());
    // Writing into a pipe keeps zip from seeking back to fill in sizes, so it appends data
    // descriptors. The archive comment comes from stdin, and -n .txt stores files with that
    // suffix.
    shellOutput(
        "cd " + dir.path.string() +
        " && echo 'archive comment' | zip -q -z -n .txt - notes.txt res res/* | cat > t.jar");
    std::string listing = shellOutput("zipinfo -v " + (dir.path / "t.jar").string());
    // Makes sure the archive really has descriptors and a stored member; without them the test
    // would pass and prove nothing about either.
    ASSERT_NE(listing.find("extended local header:                          yes"),
              std::string::npos);
    ASSERT_NE(listing.find("none (stored)"), std::string::npos);

    int fd = open((dir.path / "t.jar").c_str(), O_RDONLY);
    ZipArchive zip = ZipArchive::overFile(fd);
    ASSERT_EQ(zip.open(), ZipError::None);
    int members = 0;
    EXPECT_EQ(zip.forEachEntry([&](std::string_view name, const ZipMember& m) {
        Bytes out(m.uncompressedSize);
        EXPECT_EQ(zip.read(m, name, out.data(), out.size()), ZipError::None) << name;
        std::string expected =
            shellOutput("unzip -p " + (dir.path / "t.jar").string() + " " + std::string(name));
        EXPECT_EQ(std::string(out.begin(), out.end()), expected) << name;
        ++members;
        return true;
    }),
              ZipError::None);
    // notes.txt, the entry for res itself and size() - 2 sample files add up to size().
    EXPECT_EQ(members, int(samples.size()));
    close(fd);
}

// The compressed bytes of a member, found independently of the reader.
Bytes rawMemberData(int fd, const ZipMember& m) {
    uint8_t local[30];
    EXPECT_EQ(pread(fd, local, 30, m.localHeaderOffset), 30);
    // The lengths come from the local header because its extra field may differ from the
    // directory's. A 10-byte name and a 28-byte extra field give 30 + 10 + 28 = 68.
    size_t skip = 30 + (local[26] | local[27] << 8) + (local[28] | local[29] << 8);
    // The size comes from the directory, since a streamed member's local header can leave it at
    // zero.
    Bytes data(m.compressedSize);
    EXPECT_EQ(pread(fd, data.data(), data.size(), m.localHeaderOffset + skip),
              ssize_t(data.size()));
    return data;
}

TEST(ZipArchiveFile, EveryMemberOfTheSystemJarsMatchesZlib) {
    std::set<fs::path> jars;
    // Canonical paths in a set: a jar reached through several symbolic links is tested once.
    for (const auto& e : fs::directory_iterator("/usr/share/java"))
        if (e.path().extension() == ".jar") jars.insert(fs::canonical(e.path()));
    ASSERT_FALSE(jars.empty()); // ecj brings at least the JDT core archive
    size_t members = 0, deflated = 0, bytes = 0;
    for (const fs::path& jar : jars) {
        SCOPED_TRACE(jar.string());
        int fd = open(jar.c_str(), O_RDONLY);
        ZipArchive zip = ZipArchive::overFile(fd);
        ASSERT_EQ(zip.open(), ZipError::None);
        ZipError walk = zip.forEachEntry([&](std::string_view name, const ZipMember& m) {
            Bytes out(m.uncompressedSize);
            InflateError inflateError = InflateError::None;
            EXPECT_EQ(zip.read(m, name, out.data(), out.size(), &inflateError), ZipError::None)
                << name << " " << int(inflateError);
            // The first bytes alone, as a library's header is checked before it is read.
            Bytes head(64);
            // 64 bytes are requested even of shorter members, and that must succeed. The next line
            // cuts the buffer to the member's real length before comparing.
            EXPECT_EQ(zip.readPrefix(m, name, head.data(), head.size()), ZipError::None) << name;
            head.resize(std::min<size_t>(64, out.size()));
            EXPECT_TRUE(std::equal(head.begin(), head.end(), out.begin())) << name;
            Bytes raw = rawMemberData(fd, m);
            if (m.method == 8) {
                // Three results have to agree: the archive reader's, zlib's on the raw bytes, and
                // inflateRaw's called directly on the same bytes.
                ZlibResult z = zlibInflate(raw, m.uncompressedSize);
                EXPECT_TRUE(z.ok && z.output == out) << name;
                Bytes direct(m.uncompressedSize);
                EXPECT_EQ(inflateRaw(raw.data(), raw.size(), direct.data(), direct.size()),
                          InflateError::None);
                EXPECT_TRUE(direct == z.output) << name;
                ++deflated;
            } else {
                EXPECT_TRUE(raw == out) << name;
            }
            ++members;
            bytes += out.size();
            // Ends the walk at the first failure, and the check after it ends the loop over the
            // jars, so one defect does not repeat for thousands of members.
            return !HasFailure();
        });
        EXPECT_EQ(walk, ZipError::None);
        close(fd);
        if (HasFailure()) break;
    }
    RecordProperty("members", int(members));
    // Guards against a run that hardly tested anything: over 1000 deflated members and more than
    // 10 MiB of unpacked data.
    EXPECT_GT(deflated, 1000u);
    EXPECT_GT(bytes, size_t(10) << 20);
}

} // namespace
