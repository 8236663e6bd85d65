// Feeds arbitrary bytes as the four phone-book files ("group", "schema", "shortcut",
// "pimsdb"), then opens the store and, when it opens, runs every reading operation, a search
// of each kind, and the changes (a group, a field, shortcuts, a deletion) followed by a
// reopen. The input: three 16-bit lengths, a flag byte (bit 0: "pimsdb" padded with zeros to
// what its schema needs, bit 1: a leftover "~tempDB" of the rest), then the files' bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "handset/services/phonebook.h"

namespace {

std::string folder;

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

void setUp() {
    char pattern[] = "/dev/shm/handemu-pimfuzz-XXXXXX";
    char fallback[] = "/tmp/handemu-pimfuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) dir = mkdtemp(fallback);
    if (!dir || chdir(dir) != 0) std::abort();
    folder = dir;
    std::atexit(removeFolder);
}

void put(const char* name, const uint8_t* bytes, size_t n) {
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), std::streamsize(n));
}

// What a record of the schema in "schema" needs, when it reads as one.
size_t schemaRecordBytes(const uint8_t* schema, size_t n) {
    if (n < 4) return 0;
    int32_t count;
    std::memcpy(&count, schema, 4);
    size_t size = 0;
    for (int32_t i = 0; i < count && i < 20 && 4 + 32 * size_t(i) < n; i++)
        size += schema[4 + 32 * size_t(i)];
    return size;
}

void exercise() {
    const int32_t size = MH_pimGetRecordSize();
    std::vector<uint8_t> record(size_t(size) + 1);
    int32_t used[kPimMaxRecords] = {};
    const int32_t n = MH_pimListRecords(used, kPimMaxRecords);
    for (int32_t i = 0; i < n; i++) MH_pimReadRecord(used[i], record.data());
    char name[kPimNameBytes];
    for (int32_t g = -1; g <= MH_pimGetGroupCount(); g++) MH_pimGetGroupName(g, name, 7);
    for (int32_t f = -1; f <= MH_pimGetFieldCount(); f++) {
        MH_pimGetFieldName(f, name, sizeof name);
        MH_pimFieldOffset(f);
        MH_pimGetFieldSize(f);
    }
    PimHit hits[8];
    for (int32_t kind = 0; kind < 4; kind++) {
        MH_pimSearch(kind, "0", 0, hits, 8);
        MH_pimSearch(kind, "\x01", 1, hits, 8);
    }
    int32_t shortcuts[kPimMaxShortcuts], r = 0, f = 0;
    const int32_t m = MH_pimListShortcuts(shortcuts, kPimMaxShortcuts);
    for (int32_t i = 0; i < m; i++) MH_pimGetShortcut(shortcuts[i], &r, &f);
    std::fill(record.begin(), record.end(), 0x31);
    int32_t at[2];
    MH_pimAddRecords(at, record.data(), 1);
    MH_pimWriteField(used[0], 0, record.data(), 40);
    const int32_t s[] = {0, 1}, rs[] = {at[0], n > 0 ? used[0] : -1}, fs[] = {1, 3};
    MH_pimSetShortcuts(s, rs, fs, 2);
    MH_pimAddGroup("fuzz");
    MH_pimAddField("Fuzz", 3, 2);
    if (n > 0) MH_pimDeleteRecord(used[0]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (folder.empty()) setUp();
    if (size < 7) return 0;
    size_t lengths[3];
    for (int i = 0; i < 3; i++) lengths[i] = size_t(data[2 * i] | data[2 * i + 1] << 8);
    const uint8_t flags = data[6];
    data += 7;
    size -= 7;
    const char* names[] = {"group", "schema", "shortcut"};
    const uint8_t* schema = data;
    size_t schemaBytes = 0;
    for (int i = 0; i < 3; i++) {
        const size_t n = std::min(lengths[i], size);
        put(names[i], data, n);
        if (i == 1) {
            schema = data;
            schemaBytes = n;
        }
        data += n;
        size -= n;
    }
    std::vector<uint8_t> db(data, data + size);
    if (flags & 1) db.resize(std::max(db.size(), 204 + 200 * schemaRecordBytes(schema, schemaBytes)));
    put("pimsdb", db.data(), db.size());
    std::filesystem::remove("~tempDB");
    if (flags & 2) put("~tempDB", db.data(), db.size() / 2);
    if (MH_pimOpen()) {
        exercise();
        MH_pimClose();
        if (MH_pimOpen()) exercise();
    }
    MH_pimClose();
    return 0;
}
