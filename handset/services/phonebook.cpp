/*
 * Keeps an address book in four files: group names, the field schema, shortcuts and a database of
 * fixed-size record slots. Opening loads the three small tables into the global pb, or creates
 * them with defaults, then finishes or discards an interrupted rebuild and opens the database,
 * whose offsets depend on the schema. Records stay on disk and are read and written by slot
 * number, while their count and used flags are mirrored in pb and written back as the file's
 * header. Adding a field rewrites the database through a temporary file in steps that the next
 * open can recover from. The state has no lock, so calls must not overlap.
 */
#include "handset/services/phonebook.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "handset/services/fs.h"
#include "handset/services/ksc5601.h"

namespace {

constexpr const char kGroupFile[] = "group";
constexpr const char kSchemaFile[] = "schema";
constexpr const char kShortcutFile[] = "shortcut";
constexpr const char kDbFile[] = "pimsdb";
constexpr const char kTempDb[] = "~tempDB";
// A field's size is kept in a uint8_t, so this is the largest that can be stored; groupMatches
// sizes its buffer by it.
constexpr int32_t kMaxFieldBytes = 255;

// The small tables are complete copies of their files. recordSize is derived from fields and must
// be recomputed whenever they change, since every record offset is built on it. recordCount must
// equal the number of slots in used that are not kPimFree.
struct PhoneBook {
    int32_t groupCount = 0;
    char groups[kPimMaxGroups][kPimNameBytes] = {};
    int32_t fieldCount = 0;
    PimField fields[kPimMaxFields] = {};
    int32_t recordSize = 0;
    int32_t shortcutCount = 0;
    PimShortcut shortcuts[kPimMaxShortcuts] = {};
    int32_t recordCount = 0;
    uint8_t used[kPimMaxRecords] = {};
    bool open = false;
    int32_t db = -1;
};

PhoneBook pb;
// 0 lets a rebuild run through; 1 to 3 name the step after which the next one stops.
int stopRebuildAfter = 0;

using Bytes = std::vector<uint8_t>;

// Numbers are stored in the machine's own byte order, and getInt reads them back the same way.
void putInt(Bytes& out, int32_t v) {
    const auto* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
}

// Copied instead of cast, because the bytes need not be aligned for an int32_t.
int32_t getInt(const uint8_t* p) {
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

bool exists(const char* name) {
    FileStatus st{};
    return MH_fsStat(name, &st) == 0;
}

// The -1 for a file that cannot be opened never equals a database size, so settleRebuild's
// comparison fails for it.
int64_t fileLength(const char* name) {
    const int32_t fd = MH_fsOpen(name, MH_FS_READ);
    if (fd < 0) return -1;
    const int64_t n = MH_fsLength(fd);
    MH_fsClose(fd);
    return n;
}

// n bytes at offset of an open file, exactly.
bool readAt(int32_t fd, void* buffer, int64_t n, int64_t offset) {
    // A short read counts as a failure. The limit is tested before the cast to int32_t, which
    // would otherwise change a larger n.
    return n == 0 || (n <= INT32_MAX && MH_fsReadAt(fd, buffer, int32_t(n), offset) == n);
}

bool writeAt(int32_t fd, const void* bytes, int64_t n, int64_t offset) {
    return n == 0 || (n <= INT32_MAX && MH_fsWriteAt(fd, bytes, int32_t(n), offset) == n);
}

// A count word and then count records of `bytes` each from the start of the file; false when
// the file is shorter or the count is outside 0..most.
bool readCounted(const char* name, int32_t most, int32_t bytes, int32_t* count, void* records) {
    const int32_t fd = MH_fsOpen(name, MH_FS_READ);
    if (fd < 0) return false;
    uint8_t word[4];
    bool ok = readAt(fd, word, 4, 0);
    if (ok) {
        *count = getInt(word);
        // The count is checked before it sizes the read, so a damaged file cannot make the read
        // run past the caller's array.
        ok = *count >= 0 && *count <= most && readAt(fd, records, int64_t(*count) * bytes, 4);
    }
    MH_fsClose(fd);
    return ok;
}

bool writeWhole(const char* name, const Bytes& bytes) {
    const int32_t fd = MH_fsOpen(name, MH_FS_TRUNCATE);
    if (fd < 0) return false;
    const bool ok = writeAt(fd, bytes.data(), int64_t(bytes.size()), 0);
    // The close comes first in the expression so that it runs even after a failed write; its own
    // failure also makes the result false.
    return MH_fsClose(fd) == 0 && ok;
}

// Written whole under a temporary name, then renamed over the file, so that the file is
// either the old one or the new one.
bool replaceFile(const char* name, const Bytes& bytes) {
    // For "group" the temporary name is "~group". One left behind by an interruption is removed by
    // settleRebuild at the next open.
    const std::string temp = std::string("~") + name;
    if (!writeWhole(temp.c_str(), bytes)) {
        MH_fsRemove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), name) != 0) {
        MH_fsRemove(temp.c_str());
        return false;
    }
    return true;
}

// Only the names in use are written: 4 groups give 4 + 4 * kPimNameBytes bytes.
Bytes groupBytes() {
    Bytes out;
    putInt(out, pb.groupCount);
    const auto* names = reinterpret_cast<const uint8_t*>(pb.groups);
    out.insert(out.end(), names, names + pb.groupCount * kPimNameBytes);
    return out;
}

// Takes the schema as arguments because a rebuild writes the new one while pb still holds the old.
Bytes schemaBytes(int32_t count, const PimField* fields) {
    Bytes out;
    putInt(out, count);
    const auto* p = reinterpret_cast<const uint8_t*>(fields);
    out.insert(out.end(), p, p + count * int32_t(sizeof(PimField)));
    return out;
}

// Every slot is written, free ones too, because used slots can have gaps between them and a
// shortcut is known by its position.
Bytes shortcutBytes() {
    Bytes out;
    putInt(out, pb.shortcutCount);
    const auto* p = reinterpret_cast<const uint8_t*>(pb.shortcuts);
    out.insert(out.end(), p, p + sizeof pb.shortcuts);
    return out;
}

// Given fewer than all fields, this is also the offset of the next one. The default schema gives 5
// * 30 + 1 = 151 bytes, and its first five fields give 150, where Group begins.
int32_t sizeOfRecords(int32_t count, const PimField* fields) {
    int32_t size = 0;
    for (int32_t i = 0; i < count; i++) size += fields[i].size;
    return size;
}

// The file has room for every slot from the start, so adding a record never makes it grow and its
// length alone tells which record size it was made for.
int64_t dbBytes(int32_t recordSize) {
    return kPimHeaderBytes + int64_t(kPimMaxRecords) * recordSize;
}

// Uses the record size in pb, so it describes the database in place, not one being rebuilt.
int64_t recordOffset(int32_t i) {
    return kPimHeaderBytes + int64_t(i) * pb.recordSize;
}

// strncpy stops one byte short of the end, and the memset leaves that last byte zero, so a name
// that was cut is still terminated. Null becomes the empty name.
void setName(char* out, const char* name) {
    std::memset(out, 0, kPimNameBytes);
    std::strncpy(out, name ? name : "", kPimNameBytes - 1);
}

bool openGroups() {
    if (!exists(kGroupFile)) {
        static const char* const kDefaults[] = {"미지정", "가족", "친구", "동료"};
        pb.groupCount = 4;
        for (int i = 0; i < 4; i++) setName(pb.groups[i], ksc(kDefaults[i]));
        // Written directly, as there is no older file that a failure could damage.
        return writeWhole(kGroupFile, groupBytes());
    }
    if (!readCounted(kGroupFile, kPimMaxGroups, kPimNameBytes, &pb.groupCount, pb.groups))
        return false;
    // Names from the file might lack their NUL, so one is forced into each.
    for (auto& name : pb.groups) name[kPimNameBytes - 1] = 0;
    return true;
}

bool openSchema() {
    if (!exists(kSchemaFile)) {
        static const struct {
            const char* name;
            uint8_t size;
            uint8_t type;
        } kDefaults[] = {{"Name", 30, kPimText}, {"Htel", 30, kPimText},
                         {"Wtel", 30, kPimText}, {"Mtel", 30, kPimText},
                         {"Email", 30, kPimText}, {"Group", 1, kPimInteger}};
        pb.fieldCount = 6;
        for (int i = 0; i < 6; i++) {
            pb.fields[i] = PimField{kDefaults[i].size, kDefaults[i].type, {}};
            setName(pb.fields[i].name, kDefaults[i].name);
        }
        pb.recordSize = sizeOfRecords(pb.fieldCount, pb.fields);
        return writeWhole(kSchemaFile, schemaBytes(pb.fieldCount, pb.fields));
    }
    if (!readCounted(kSchemaFile, kPimMaxFields, sizeof(PimField), &pb.fieldCount, pb.fields))
        return false;
    for (int32_t i = 0; i < pb.fieldCount; i++) {
        PimField& f = pb.fields[i];
        // A field without bytes or with an unknown type makes the whole open fail. Sizes of at
        // least 1 also ensure that each added field changes the record size, which settleRebuild
        // relies on.
        if (f.size < 1 || f.type > 4) return false;
        f.name[kPimNameBytes - 1] = 0;
    }
    pb.recordSize = sizeOfRecords(pb.fieldCount, pb.fields);
    return true;
}

bool openShortcuts() {
    if (!exists(kShortcutFile)) {
        pb.shortcutCount = 0;
        // Record -1 marks a free shortcut slot, since 0 is a valid record number.
        for (PimShortcut& s : pb.shortcuts) s = PimShortcut{-1, -1};
        return writeWhole(kShortcutFile, shortcutBytes());
    }
    const int32_t fd = MH_fsOpen(kShortcutFile, MH_FS_READ);
    if (fd < 0) return false;
    uint8_t word[4];
    // The whole table is read whatever the count says, matching what shortcutBytes writes.
    bool ok = readAt(fd, word, 4, 0) && readAt(fd, pb.shortcuts, sizeof pb.shortcuts, 4);
    MH_fsClose(fd);
    pb.shortcutCount = getInt(word);
    return ok && pb.shortcutCount >= 0 && pb.shortcutCount <= kPimMaxShortcuts;
}

// A rebuild that stopped: "~tempDB" of the schema's size was written whole for the schema in
// place and only its rename is missing; any other is from before the schema was replaced.
void settleRebuild() {
    // These are replacements that never reached their rename, so the files under the proper names
    // still hold and the leftovers can go.
    const std::string temps[] = {std::string("~") + kGroupFile, std::string("~") + kSchemaFile,
                                 std::string("~") + kShortcutFile};
    for (const std::string& t : temps)
        if (exists(t.c_str())) MH_fsRemove(t.c_str());
    if (!exists(kTempDb)) return;
    // Suppose a 20-byte field was being added to the default 151-byte record. Stopped before the
    // new schema was in place, the temporary file is sized for 171 while the schema says 151, so
    // it is dropped. Stopped after, both say 171 and the missing rename is done here.
    if (fileLength(kTempDb) == dbBytes(pb.recordSize) && std::rename(kTempDb, kDbFile) == 0)
        return;
    MH_fsRemove(kTempDb);
}

bool openDb() {
    if (!exists(kDbFile)) {
        pb.db = MH_fsOpen(kDbFile, MH_FS_READ_WRITE);
        if (pb.db < 0) return false;
        pb.recordCount = 0;
        // The flags are set to kPimFree and copied into the image, so the zero fill is not relied
        // on to mean free.
        std::memset(pb.used, kPimFree, sizeof pb.used);
        Bytes file(size_t(dbBytes(pb.recordSize)), 0);
        std::memcpy(file.data() + 4, pb.used, sizeof pb.used);
        return writeAt(pb.db, file.data(), int64_t(file.size()), 0);
    }
    pb.db = MH_fsOpen(kDbFile, MH_FS_READ_WRITE);
    if (pb.db < 0) return false;
    uint8_t header[kPimHeaderBytes];
    // A file too short for the schema is refused, because its last slots could not be read; a
    // longer one is accepted.
    if (MH_fsLength(pb.db) < dbBytes(pb.recordSize) || !readAt(pb.db, header, sizeof header, 0))
        return false;
    pb.recordCount = getInt(header);
    std::memcpy(pb.used, header + 4, sizeof pb.used);
    return pb.recordCount >= 0 && pb.recordCount <= kPimMaxRecords;
}

// The count and the flags go out in one write, after the callers have changed both in pb.
bool writeHeader() {
    uint8_t header[kPimHeaderBytes];
    std::memcpy(header, &pb.recordCount, 4);
    std::memcpy(header + 4, pb.used, sizeof pb.used);
    return writeAt(pb.db, header, sizeof header, 0);
}

bool inRange(int32_t i) {
    return i >= 0 && i < kPimMaxRecords;
}

// Tests the range before indexing, and is false for every slot while the book is closed, so
// callers need no check of their own for either.
bool isUsed(int32_t i) {
    return pb.open && inRange(i) && pb.used[i] != kPimFree;
}

// Leaves the flag and the header to the caller. Adding a record writes its bytes first, so an
// interruption in between leaves the slot free.
bool writeRecord(int32_t i, const uint8_t* record) {
    return writeAt(pb.db, record, pb.recordSize, recordOffset(i));
}

// Clears every shortcut that names the record (all of them for -1).
void clearShortcutsOf(int32_t record) {
    for (PimShortcut& s : pb.shortcuts) {
        // Free slots are skipped so that the count drops only for entries really cleared. The
        // change is in memory; the callers save it.
        if (s.record != -1 && (record == -1 || s.record == record)) {
            s = PimShortcut{-1, -1};
            pb.shortcutCount--;
        }
    }
}

int32_t copyName(const char* name, char* buffer, int32_t length) {
    if (!buffer || length <= 0) return 0;
    // One byte is kept for the NUL: "Email" into a buffer of 5 gives "Emai".
    const size_t n = std::min(strnlen(name, kPimNameBytes), size_t(length - 1));
    std::memcpy(buffer, name, n);
    buffer[n] = 0;
    return 1;
}

// Clears the request as it fires, so only one rebuild is stopped.
bool stopsAfter(int step) {
    if (stopRebuildAfter != step) return false;
    stopRebuildAfter = 0;
    return true;
}

// The steps of a rebuild for the schema with its new field; false when one failed or a test
// stopped it.
bool rebuild(const PimField* fields, int32_t count) {
    // The new field is the last one, so each old record keeps its layout at the start of a wider
    // slot and the added bytes are zero. Growing from 151 to 171 bytes, record 2 moves from 302 to
    // 342 past the header. Free slots are copied as well, which keeps slot numbers, and so
    // shortcuts, unchanged.
    const int32_t newSize = sizeOfRecords(count, fields);
    Bytes file(size_t(dbBytes(newSize)), 0);
    std::memcpy(file.data(), &pb.recordCount, 4);
    std::memcpy(file.data() + 4, pb.used, sizeof pb.used);
    for (int32_t i = 0; i < kPimMaxRecords; i++)
        if (!readAt(pb.db, file.data() + kPimHeaderBytes + int64_t(i) * newSize, pb.recordSize,
                    recordOffset(i)))
            return false;
    // The new database must be complete on disk before the schema changes, because once the new
    // schema is in place recovery relies on this file.
    if (!writeWhole(kTempDb, file)) return false;
    if (stopsAfter(1)) return false;
    // This replacement decides the outcome: before it an interrupted rebuild is dropped at the
    // next open, after it the rebuild is completed.
    if (!replaceFile(kSchemaFile, schemaBytes(count, fields))) return false;
    if (stopsAfter(2)) return false;
    if (std::rename(kTempDb, kDbFile) != 0) return false;
    return !stopsAfter(3);
}

// Whether the field's text holds the search text (the whole of it with exact set).
bool textMatches(const uint8_t* field, int32_t size, const char* text, size_t textLength,
                 bool exact) {
    // A text that fills its field has no NUL, so the length is limited by the field's size.
    const size_t n = strnlen(reinterpret_cast<const char*>(field), size_t(size));
    if (exact) return n == textLength && std::memcmp(field, text, n) == 0;
    if (textLength > n) return false;
    // An empty search text matches at position 0, even in an empty field; with exact set it
    // matches only empty fields.
    for (size_t at = 0; at + textLength <= n; at++)
        if (std::memcmp(field + at, text, textLength) == 0) return true;
    return false;
}

// The group field against the first `size` bytes of the search text, zero-padded.
bool groupMatches(const uint8_t* field, int32_t size, const char* text, size_t textLength) {
    // With the default 1-byte Group field only the first byte of the text counts: a byte of value
    // 2 finds group 2, and an empty text finds group 0. The buffer is as wide as the largest
    // field, so any size fits.
    uint8_t wanted[kMaxFieldBytes] = {};
    std::memcpy(wanted, text, std::min(textLength, size_t(size)));
    return std::memcmp(field, wanted, size_t(size)) == 0;
}

} // namespace

// Opening an open book changes nothing and answers 1. Otherwise the steps run in a fixed order and
// stop at the first failure: settleRebuild needs the record size from openSchema, and openDb must
// see the database after it was settled. The comma expression keeps settleRebuild from failing the
// open.
int32_t MH_pimOpen() {
    if (pb.open) return 1;
    pb = PhoneBook{};
    const bool ok = openGroups() && openSchema() && openShortcuts() &&
                    (settleRebuild(), true) && openDb();
    if (!ok) {
        // openDb may already have opened the database when it fails, so its descriptor is closed
        // here.
        MH_pimClose();
        return 0;
    }
    pb.open = true;
    return 1;
}

// Gives up only the descriptor and the flag. Counts, names and fields stay in pb until the next
// open replaces them. Calling it twice does no harm, since db is then -1.
void MH_pimClose() {
    if (pb.db >= 0) MH_fsClose(pb.db);
    pb.db = -1;
    pb.open = false;
}

int32_t MH_pimIsReady() {
    return 1;
}

int32_t MH_pimGetGroupCount() {
    return pb.groupCount;
}

int32_t MH_pimGetGroupNameSize() {
    return kPimNameBytes;
}

int32_t MH_pimGetGroupName(int32_t n, char* buffer, int32_t length) {
    if (n < 0 || n >= pb.groupCount) return 0;
    return copyName(pb.groups[n], buffer, length);
}

// The name is put behind the last group and counted before saving, because groupBytes takes the
// table from pb. If the save fails, the count steps back and the name left behind it is out of
// use.
int32_t MH_pimAddGroup(const char* name) {
    if (pb.groupCount >= kPimMaxGroups) return -1;
    setName(pb.groups[pb.groupCount], name);
    pb.groupCount++;
    if (!replaceFile(kGroupFile, groupBytes())) {
        pb.groupCount--;
        return -1;
    }
    return pb.groupCount - 1;
}

int32_t MH_pimGetFieldCount() {
    return pb.fieldCount;
}

int32_t MH_pimGetFieldNameSize() {
    return kPimNameBytes;
}

int32_t MH_pimGetFieldName(int32_t n, char* buffer, int32_t length) {
    if (n < 0 || n >= pb.fieldCount) return 0;
    return copyName(pb.fields[n].name, buffer, length);
}

int32_t MH_pimGetFieldType(int32_t n) {
    return n >= 0 && n < pb.fieldCount ? pb.fields[n].type : -1;
}

int32_t MH_pimGetFieldSize(int32_t n) {
    return n >= 0 && n < pb.fieldCount ? pb.fields[n].size : -1;
}

int32_t MH_pimGetFieldDefault(int32_t* out, int32_t n) {
    if (n <= 0 || !out) return 0;
    *out = 0;
    return 1;
}

// Compares the stored name exactly, upper and lower case included.
int32_t MH_pimFindField(const char* name) {
    if (!name) return -1;
    for (int32_t i = 0; i < pb.fieldCount; i++)
        if (std::strcmp(pb.fields[i].name, name) == 0) return i;
    return -1;
}

// Adds up the sizes of the fields before n: in the default schema Mtel, field 3, begins at 90.
int32_t MH_pimFieldOffset(int32_t n) {
    if (n < 0 || n >= pb.fieldCount) return -1;
    return sizeOfRecords(n, pb.fields);
}

// Rebuilds the files for the longer schema first and changes pb only once that has succeeded.
// After a failure in the rebuild or the reopening the book is closed, and the caller has to open
// it again.
int32_t MH_pimAddField(const char* name, int32_t size, int32_t type) {
    if (!pb.open || !name || type < 0 || type > 4 || size < 1 || size > kMaxFieldBytes ||
        pb.fieldCount >= kPimMaxFields)
        return -1;
    PimField field{uint8_t(size), uint8_t(type), {}};
    setName(field.name, name);
    // The name is tested as it will be stored: two long names that differ only past the cut would
    // become the same field.
    if (MH_pimFindField(field.name) >= 0 || MH_pimFindField(name) >= 0) return -1;
    // The new schema is built in a copy because rebuild still reads the old records with the sizes
    // in pb.
    PimField fields[kPimMaxFields];
    std::memcpy(fields, pb.fields, sizeof fields);
    fields[pb.fieldCount] = field;
    if (!rebuild(fields, pb.fieldCount + 1)) {
        // The files hold one of the steps; the next open finds the records there.
        MH_pimClose();
        return -1;
    }
    // The descriptor still belongs to the database that the rename replaced, so it is exchanged
    // for one on the new file.
    MH_fsClose(pb.db);
    pb.db = MH_fsOpen(kDbFile, MH_FS_READ_WRITE);
    std::memcpy(pb.fields, fields, sizeof fields);
    pb.fieldCount++;
    pb.recordSize = sizeOfRecords(pb.fieldCount, pb.fields);
    if (pb.db < 0) {
        MH_pimClose();
        return -1;
    }
    return pb.fieldCount - 1;
}

int32_t MH_pimGetMaxRecords() {
    return kPimMaxRecords;
}

int32_t MH_pimGetRecordCount() {
    return pb.recordCount;
}

int32_t MH_pimGetFreeCount() {
    return kPimMaxRecords - pb.recordCount;
}

int32_t MH_pimGetRecordSize() {
    return pb.recordSize;
}

// Gives the used slot numbers in rising order, at most n of them; a null out gives 0.
int32_t MH_pimListRecords(int32_t* out, int32_t n) {
    int32_t found = 0;
    for (int32_t i = 0; i < kPimMaxRecords && found < n && out; i++)
        if (isUsed(i)) out[found++] = i;
    return found;
}

// A negative start searches from slot 0; a start past the last slot gives -1.
int32_t MH_pimFindFreeRecord(int32_t start) {
    if (!pb.open) return -1;
    for (int32_t i = std::max(start, 0); i < kPimMaxRecords; i++)
        if (pb.used[i] == kPimFree) return i;
    return -1;
}

// The buffer must have room for a whole record, as given by MH_pimGetRecordSize.
int32_t MH_pimReadRecord(int32_t i, uint8_t* buffer) {
    if (!isUsed(i) || !buffer) return 0;
    return readAt(pb.db, buffer, pb.recordSize, recordOffset(i)) ? 1 : 0;
}

// Fills only a free slot; a used one is refused, and changing it is left to MH_pimWriteRecords or
// MH_pimWriteField.
int32_t MH_pimWriteRecordAt(int32_t i, const uint8_t* record) {
    if (!pb.open || !inRange(i) || pb.used[i] != kPimFree || !record) return 0;
    if (!writeRecord(i, record)) return 0;
    pb.used[i] = 1;
    pb.recordCount++;
    writeHeader();
    return 1;
}

// The records lie one after another, recordSize bytes each. The answer 1 means that the arguments
// were accepted, so the caller looks for -1 in outIndexes: with one free slot, say 7, and three
// records it becomes {7, -1, -1}.
int32_t MH_pimAddRecords(int32_t* outIndexes, const uint8_t* records, int32_t n) {
    if (!pb.open || !outIndexes || !records || n < 0) return 0;
    for (int32_t k = 0; k < n; k++) {
        const int32_t i = MH_pimFindFreeRecord(0);
        if (i < 0 || !writeRecord(i, records + int64_t(k) * pb.recordSize)) {
            outIndexes[k] = -1;
            continue;
        }
        // Marked at once, so that the search for the next record passes over this slot.
        pb.used[i] = 1;
        pb.recordCount++;
        outIndexes[k] = i;
    }
    // One header write covers all the records added by the loop.
    writeHeader();
    return 1;
}

// Overwrites records in place, so the flags and the header stay as they are. indexes is also the
// result: an entry that could not be written is changed to -1.
int32_t MH_pimWriteRecords(int32_t* indexes, const uint8_t* records, int32_t n) {
    if (!pb.open || !indexes || !records || n < 0) return 0;
    for (int32_t k = 0; k < n; k++)
        if (!isUsed(indexes[k]) || !writeRecord(indexes[k], records + int64_t(k) * pb.recordSize))
            indexes[k] = -1;
    return 1;
}

int32_t MH_pimWriteField(int32_t i, int32_t field, const uint8_t* data, int32_t length) {
    if (!isUsed(i) || field < 0 || field >= pb.fieldCount || length <= 0 || !data) return 0;
    // Longer data is cut to the field so that it cannot run into the next one. Shorter data leaves
    // the rest of the field as it was: 5 bytes into a 30-byte text keep the old 25, so a shorter
    // text should bring its NUL.
    const int32_t n = std::min<int32_t>(length, pb.fields[field].size);
    return writeAt(pb.db, data, n, recordOffset(i) + MH_pimFieldOffset(field)) ? 1 : 0;
}

int32_t MH_pimDeleteRecord(int32_t i) {
    if (!inRange(i)) return 0;
    // A slot that is already free counts as deleted.
    if (!isUsed(i)) return 1;
    // Only the flag changes; the bytes stay in the file until the slot is filled again.
    pb.used[i] = kPimFree;
    pb.recordCount--;
    writeHeader();
    // Otherwise the shortcuts would point to whatever record takes this slot next.
    clearShortcutsOf(i);
    MH_pimSaveShortcuts();
    return 1;
}

int32_t MH_pimDeleteAll() {
    if (!pb.open) return 0;
    std::memset(pb.used, kPimFree, sizeof pb.used);
    pb.recordCount = 0;
    writeHeader();
    clearShortcutsOf(-1);
    MH_pimSaveShortcuts();
    return 1;
}

int32_t MH_pimSearch(int32_t kind, const char* text, int32_t exact, PimHit* out, int32_t n) {
    if (!out || n < 0) return 0;
    // Filled before the other arguments are checked, so entries without a hit read as -1 even when
    // the search is refused.
    for (int32_t k = 0; k < n; k++) out[k] = PimHit{-1, -1};
    // One row for each kind, 0 to 3; the places not filled are null and are skipped below, as are
    // names that the schema lacks.
    static constexpr const char* kFields[4][3] = {
        {"Name"}, {"Htel", "Wtel", "Mtel"}, {"Email"}, {"Group"}};
    if (!pb.open || !text || kind < 0 || kind > 3) return 0;
    std::vector<int32_t> fields;
    for (const char* name : kFields[kind])
        if (int32_t f = name ? MH_pimFindField(name) : -1; f >= 0) fields.push_back(f);
    const size_t textLength = std::strlen(text);
    Bytes record(size_t(pb.recordSize));
    int32_t hits = 0;
    for (int32_t i = 0; i < kPimMaxRecords; i++) {
        if (!isUsed(i) || !MH_pimReadRecord(i, record.data())) continue;
        for (int32_t f : fields) {
            const uint8_t* bytes = record.data() + MH_pimFieldOffset(f);
            const int32_t size = pb.fields[f].size;
            // The group search compares bytes and takes no notice of exact.
            const bool match = kind == 3 ? groupMatches(bytes, size, text, textLength)
                                         : textMatches(bytes, size, text, textLength, exact);
            if (!match) continue;
            // Tested only when another match turns up, so nothing is written past n, not even for
            // n = 0. Hits are counted by field: a record whose Htel and Mtel both match takes two
            // entries.
            if (hits == n) return hits;
            out[hits++] = PimHit{i, f};
        }
    }
    return hits;
}

// Goes by position: 1 to 3 are Htel, Wtel and Mtel in the default schema. New fields are added at
// the end, so these positions do not move.
int32_t MH_pimIsValidPhoneField(int32_t field) {
    return field >= 1 && field <= 3;
}

int32_t MH_pimGetMaxShortcuts() {
    return kPimMaxShortcuts;
}

int32_t MH_pimGetShortcutCount() {
    return pb.shortcutCount;
}

int32_t MH_pimListShortcuts(int32_t* out, int32_t n) {
    int32_t found = 0;
    for (int32_t i = 0; i < kPimMaxShortcuts && found < n && out; i++)
        if (pb.shortcuts[i].record != -1) out[found++] = i;
    return found;
}

int32_t MH_pimFindFreeShortcut(int32_t start) {
    for (int32_t i = std::max(start, 0); i < kPimMaxShortcuts; i++)
        if (pb.shortcuts[i].record == -1) return i;
    return -1;
}

// Free slots are excluded explicitly, so a search for record -1 finds nothing.
int32_t MH_pimFindShortcut(int32_t record, int32_t field) {
    for (int32_t i = 0; i < kPimMaxShortcuts; i++)
        if (pb.shortcuts[i].record != -1 && pb.shortcuts[i].record == record &&
            pb.shortcuts[i].field == field)
            return i;
    return -1;
}

int32_t MH_pimFindShortcutEntry(int32_t record, int32_t field) {
    return MH_pimFindShortcut(record, field);
}

int32_t MH_pimGetShortcut(int32_t n, int32_t* outRecord, int32_t* outField) {
    if (n < 0 || n >= kPimMaxShortcuts || pb.shortcuts[n].record == -1) return 0;
    if (outRecord) *outRecord = pb.shortcuts[n].record;
    if (outField) *outField = pb.shortcuts[n].field;
    return 1;
}

// Works through n requests in order, each seeing the effect of those before it, and answers how
// many were carried out; the others are skipped without stopping the rest.
int32_t MH_pimSetShortcuts(const int32_t* shortcuts, const int32_t* records,
                           const int32_t* fields, int32_t n) {
    if (!shortcuts || !records || !fields) return 0;
    int32_t handled = 0;
    for (int32_t k = 0; k < n; k++) {
        const int32_t s = shortcuts[k], record = records[k], field = fields[k];
        if (s < 0 || s >= kPimMaxShortcuts || record < -1 || record >= kPimMaxRecords) continue;
        PimShortcut& entry = pb.shortcuts[s];
        // Record -1 asks for the slot to be cleared, which counts as handled even if it was
        // already free.
        if (record == -1) {
            if (entry.record != -1) {
                entry = PimShortcut{-1, -1};
                pb.shortcutCount--;
            }
            handled++;
            continue;
        }
        // A taken slot is not overwritten: it has to be cleared first, which an earlier request of
        // the same call can do.
        if (!isUsed(record) || !MH_pimIsValidPhoneField(field) || entry.record != -1) continue;
        // A record's field has at most one shortcut, so setting it again moves it. If it was in
        // slot 2 and is set in slot 7, slot 2 is freed and the count goes from 3 to 2 and back to
        // 3.
        if (int32_t other = MH_pimFindShortcut(record, field); other >= 0) {
            pb.shortcuts[other] = PimShortcut{-1, -1};
            pb.shortcutCount--;
        }
        entry = PimShortcut{int16_t(record), int16_t(field)};
        pb.shortcutCount++;
        handled++;
    }
    // Saved once for the whole batch, as the file is rewritten in full each time.
    MH_pimSaveShortcuts();
    return handled;
}

int32_t MH_pimSaveShortcuts() {
    return replaceFile(kShortcutFile, shortcutBytes()) ? 1 : 0;
}

// 1 stops after the temporary database is written, 2 after the schema is replaced, 3 after the
// final rename, when the files are already complete but MH_pimAddField still answers -1.
void pimStopRebuildAfter(int step) {
    stopRebuildAfter = step;
}
