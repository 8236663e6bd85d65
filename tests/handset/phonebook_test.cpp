// The phone book in a scratch folder: the four files of a first open, records kept through a
// field added (also when the rebuild stops after any of its steps), searches, shortcuts,
// groups, and corrupt files refused by open.
#include "handset/services/ksc5601.h"
#include "handset/services/phonebook.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/handset/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const fs::path& path, const std::string& bytes) {
    // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
    // bytes are written out before the next open reads them.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The four bytes of a count as they lie in memory, the form in which each of the four files
// begins.
std::string word(int32_t v) {
    return std::string(reinterpret_cast<const char*>(&v), 4);
}

// A record of the default schema: Name, Htel, Wtel, Mtel, Email (30 bytes each), Group (1).
std::vector<uint8_t> contact(const std::string& name, const std::string& mtel, uint8_t group) {
    // Zero filling supplies the terminators, since the copies below leave them out. Name starts at
    // 0, Htel at 30, Wtel at 60, Mtel at 90, Email at 120 and Group at 150. A text of exactly 30
    // bytes fills its field with no NUL; a longer one would run into the next field.
    std::vector<uint8_t> r(151, 0);
    std::memcpy(r.data(), name.data(), name.size());
    std::memcpy(r.data() + 90, mtel.data(), mtel.size());
    r[150] = group;
    return r;
}

class PhoneBook : public ::testing::Test {
protected:
    // The phone book opens its files by relative name, so the working directory decides where they
    // go. It is process-wide, hence saved here and put back in TearDown.
    void SetUp() override {
        saved_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    void TearDown() override {
        MH_pimClose();
        fs::current_path(saved_);
    }
    // A failed ASSERT here returns from this helper only; the calling test is marked failed but
    // carries on.
    static void reopen() {
        MH_pimClose();
        ASSERT_EQ(MH_pimOpen(), 1);
    }
    // Records 0, 5 and 199 with texts of their own.
    static void addContacts() {
        // The first slot, one in between and the last of the 200. Their groups are i % 4, that is
        // 0, 1 and 3, so a search for group 1 can single out record 5.
        for (int32_t i : {0, 5, 199})
            ASSERT_EQ(MH_pimWriteRecordAt(i, contact("name" + std::to_string(i),
                                                      "010-" + std::to_string(i), uint8_t(i % 4))
                                                  .data()),
                      1);
    }
    static std::vector<uint8_t> record(int32_t i) {
        // The size comes from the current schema, so it grows once a field is added. The 0xEE
        // filling exposes bytes that the read did not write.
        std::vector<uint8_t> r(size_t(MH_pimGetRecordSize()), 0xEE);
        EXPECT_EQ(MH_pimReadRecord(i, r.data()), 1) << i;
        return r;
    }
    ScratchDir dir_;
    fs::path saved_;
};

TEST_F(PhoneBook, FirstOpenWritesTheFourFilesWithTheDefaults) {
    ASSERT_EQ(MH_pimOpen(), 1);
    // Each file is a four-byte count and its entries: group is 4 + 4 * 30 = 124 and schema 4 + 6 *
    // 32 = 196. pimsdb also has one byte for each of its 200 slots ahead of the records, giving 4
    // + 200 + 200 * 151 = 30404.
    EXPECT_EQ(fs::file_size("group"), 124u);
    EXPECT_EQ(fs::file_size("schema"), 196u);
    EXPECT_EQ(fs::file_size("shortcut"), 804u);
    EXPECT_EQ(fs::file_size("pimsdb"), 30404u);
    EXPECT_EQ(MH_pimGetGroupCount(), 4);
    const char* groups[] = {"미지정", "가족", "친구", "동료"};
    for (int32_t n = 0; n < 4; n++) {
        char name[30];
        ASSERT_EQ(MH_pimGetGroupName(n, name, sizeof name), 1);
        // The names are stored in KSC 5601, so the literals are converted before comparing.
        EXPECT_STREQ(name, ksc(groups[n]));
    }
    EXPECT_EQ(MH_pimGetFieldCount(), 6);
    EXPECT_EQ(MH_pimGetRecordSize(), 151);
    EXPECT_EQ(MH_pimFindField("Mtel"), 3);
    EXPECT_EQ(MH_pimFieldOffset(5), 150);
    EXPECT_EQ(MH_pimGetFieldType(5), 0);
    EXPECT_EQ(MH_pimGetFieldSize(6), -1);
    EXPECT_EQ(MH_pimGetRecordCount(), 0);
    EXPECT_EQ(MH_pimGetShortcutCount(), 0);
    EXPECT_EQ(MH_pimFindFreeRecord(0), 0);
    const std::string db = readFile("pimsdb");
    EXPECT_EQ(db.substr(0, 4), word(0));
    // These are the 200 slot bytes between the count and the records, all 0xFF while the book is
    // empty.
    EXPECT_EQ(db.substr(4, 200), std::string(200, '\xFF'));
    EXPECT_EQ(readFile("shortcut").substr(4, 8), std::string(8, '\xFF'));
    char cut[3];
    ASSERT_EQ(MH_pimGetFieldName(0, cut, sizeof cut), 1);
    EXPECT_STREQ(cut, "Na");
}

TEST_F(PhoneBook, AddingAFieldKeepsEveryRecordsBytesAtTheirOffsets) {
    ASSERT_EQ(MH_pimOpen(), 1);
    addContacts();
    // One character too long: a name keeps 29 and its terminator, so the last f is dropped.
    const std::string longName(30, 'f');
    ASSERT_EQ(MH_pimAddField(longName.c_str(), 10, 1), 6);
    EXPECT_EQ(MH_pimGetRecordSize(), 161);
    EXPECT_EQ(fs::file_size("pimsdb"), 204u + 200 * 161);
    EXPECT_FALSE(fs::exists("~tempDB"));
    // The first pass checks the open book, the second what a reopen reads from the files.
    for (int pass = 0; pass < 2; pass++) {
        char name[30];
        ASSERT_EQ(MH_pimGetFieldName(6, name, sizeof name), 1);
        EXPECT_EQ(std::string(name), longName.substr(0, 29));
        for (int32_t i : {0, 5, 199}) {
            std::vector<uint8_t> expected =
                contact("name" + std::to_string(i), "010-" + std::to_string(i), uint8_t(i % 4));
            // The new field goes at the end, so the first 151 bytes keep their places and the ten
            // added ones are zero.
            expected.resize(161, 0);
            EXPECT_EQ(record(i), expected) << i << " pass " << pass;
        }
        reopen();
    }
    EXPECT_EQ(MH_pimGetRecordCount(), 3);
    // Refused: an existing name, sizes outside 1..255, a bad type.
    EXPECT_EQ(MH_pimAddField("Mtel", 5, 1), -1);
    EXPECT_EQ(MH_pimAddField("zero", 0, 1), -1);
    EXPECT_EQ(MH_pimAddField("big", 256, 1), -1);
    EXPECT_EQ(MH_pimAddField("kind", 5, 5), -1);
    EXPECT_EQ(MH_pimGetFieldCount(), 7);
}

TEST_F(PhoneBook, ARebuildStoppedAfterAnyStepLeavesEveryRecord) {
    for (int step = 1; step <= 3; step++) {
        MH_pimClose();
        // Each step needs a first open of its own; files left by the step before would bring their
        // added field along.
        for (const char* f : {"group", "schema", "shortcut", "pimsdb", "~tempDB"}) fs::remove(f);
        ASSERT_EQ(MH_pimOpen(), 1);
        addContacts();
        pimStopRebuildAfter(step);
        // The -1 reports the interrupted rebuild, not that the field is lost: after steps 2 and 3
        // the next open has it.
        EXPECT_EQ(MH_pimAddField("Memo", 10, 1), -1) << step;
        // This open settles what the stopped rebuild left. Whichever layout wins, the temporary
        // file must be gone, and pimsdb must fit the schema: 30404 bytes after step 1, 32404 after
        // the others.
        ASSERT_EQ(MH_pimOpen(), 1) << step;
        // Before the schema is replaced the old layout stays; after it the new one is finished.
        EXPECT_EQ(MH_pimGetRecordSize(), step == 1 ? 151 : 161) << step;
        EXPECT_FALSE(fs::exists("~tempDB")) << step;
        EXPECT_EQ(fs::file_size("pimsdb"), 204u + 200u * uint32_t(MH_pimGetRecordSize()));
        EXPECT_EQ(MH_pimGetRecordCount(), 3);
        for (int32_t i : {0, 5, 199}) {
            std::vector<uint8_t> expected =
                contact("name" + std::to_string(i), "010-" + std::to_string(i), uint8_t(i % 4));
            expected.resize(size_t(MH_pimGetRecordSize()), 0);
            EXPECT_EQ(record(i), expected) << i << " step " << step;
        }
    }
}

TEST_F(PhoneBook, SearchesFindTheFieldWithinItsSize) {
    ASSERT_EQ(MH_pimOpen(), 1);
    addContacts();
    // Htel follows Name directly and starts with "0". A comparison that ran past Name's 30 bytes
    // would therefore match thirty n's and a "0", which the search further down must not find.
    std::vector<uint8_t> full = contact(std::string(30, 'n'), "0101234", 2); // no NUL in Name
    std::memcpy(full.data() + 30, "0101234", 7);                             // Htel too
    ASSERT_EQ(MH_pimWriteRecordAt(7, full.data()), 1);
    PimHit hits[4];
    EXPECT_EQ(MH_pimSearch(1, "010-5", 1, hits, 4), 1);
    EXPECT_EQ(hits[0].record, 5);
    EXPECT_EQ(hits[0].field, 3);
    // The entry after the last hit is marked with record -1, so a caller can find the end of the
    // list when the array is not full.
    EXPECT_EQ(hits[1].record, -1);
    // Part of a number; two phone fields of record 7.
    EXPECT_EQ(MH_pimSearch(1, "1234", 0, hits, 4), 2);
    EXPECT_EQ(hits[0].field, 1);
    EXPECT_EQ(hits[1].field, 3);
    EXPECT_EQ(MH_pimSearch(1, "1234", 1, hits, 4), 0) << "exact";
    // A Name of 30 bytes without its NUL matches within its size, never past it.
    EXPECT_EQ(MH_pimSearch(0, std::string(30, 'n').c_str(), 1, hits, 4), 1);
    EXPECT_EQ(MH_pimSearch(0, (std::string(30, 'n') + "0").c_str(), 0, hits, 4), 0);
    // A group is compared as its single byte, not as a digit, hence "\x01".
    EXPECT_EQ(MH_pimSearch(3, "\x01", 0, hits, 4), 1); // group 1: record 5
    EXPECT_EQ(hits[0].record, 5);
    // Records 0, 5 and 199 all match, but the array holds two, so the search must stop there and
    // count only those.
    EXPECT_EQ(MH_pimSearch(0, "name", 0, hits, 2), 2) << "stops at n";
    EXPECT_EQ(MH_pimSearch(9, "x", 0, hits, 2), 0);
}

TEST_F(PhoneBook, ShortcutsFollowTheirRecords) {
    ASSERT_EQ(MH_pimOpen(), 1);
    addContacts();
    // The arrays run in parallel: shortcut s[i] points to field f[i] of record r[i].
    const int32_t s7[] = {7}, r5[] = {5}, f1[] = {1};
    ASSERT_EQ(MH_pimSetShortcuts(s7, r5, f1, 1), 1);
    const int32_t s2[] = {2};
    // Record 5's field 1 already has shortcut 7. Giving it shortcut 2 moves it rather than adding
    // a second one, so the count stays at 1.
    ASSERT_EQ(MH_pimSetShortcuts(s2, r5, f1, 1), 1);
    int32_t record = 0, field = 0;
    EXPECT_EQ(MH_pimGetShortcut(7, &record, &field), 0) << "shortcut 7 was cleared";
    ASSERT_EQ(MH_pimGetShortcut(2, &record, &field), 1);
    EXPECT_EQ(record, 5);
    EXPECT_EQ(field, 1);
    EXPECT_EQ(MH_pimGetShortcutCount(), 1);
    // Refused: a field that is no phone field, a free record, a used shortcut, bad indexes.
    const int32_t s[] = {3, 4, 2, 200}, r[] = {5, 6, 0, 5}, f[] = {4, 1, 1, 1};
    EXPECT_EQ(MH_pimSetShortcuts(s, r, f, 4), 0);
    const int32_t s9[] = {9}, r199[] = {199}, f3[] = {3};
    ASSERT_EQ(MH_pimSetShortcuts(s9, r199, f3, 1), 1);
    reopen();
    int32_t listed[4];
    ASSERT_EQ(MH_pimListShortcuts(listed, 4), 2);
    EXPECT_EQ(listed[0], 2);
    EXPECT_EQ(listed[1], 9);
    EXPECT_EQ(MH_pimFindShortcut(199, 3), 9);
    // Deleting the record must also clear shortcut 2, which pointed to it, and leave shortcut 9 on
    // record 199.
    ASSERT_EQ(MH_pimDeleteRecord(5), 1);
    EXPECT_EQ(MH_pimGetShortcut(2, &record, &field), 0);
    EXPECT_EQ(MH_pimGetRecordCount(), 2);
    reopen();
    EXPECT_EQ(MH_pimGetShortcutCount(), 1);
    // The search begins at the given slot and includes it: from 0 it passes the used slot 0 and
    // finds 1, and from 5 it finds the slot just deleted.
    EXPECT_EQ(MH_pimFindFreeRecord(0), 1);
    EXPECT_EQ(MH_pimFindFreeRecord(5), 5);
    ASSERT_EQ(MH_pimDeleteAll(), 1);
    reopen();
    EXPECT_EQ(MH_pimGetRecordCount(), 0);
    EXPECT_EQ(MH_pimGetShortcutCount(), 0);
}

TEST_F(PhoneBook, RecordsAddedWrittenAndChangedByField) {
    ASSERT_EQ(MH_pimOpen(), 1);
    // MH_pimAddRecords takes the records back to back, here 2 * 151 bytes.
    std::vector<uint8_t> two = contact("a", "1", 0);
    const std::vector<uint8_t> b = contact("b", "2", 1);
    two.insert(two.end(), b.begin(), b.end());
    int32_t at[2];
    ASSERT_EQ(MH_pimAddRecords(at, two.data(), 2), 1);
    EXPECT_EQ(at[0], 0);
    EXPECT_EQ(at[1], 1);
    // The array is both input and output: an entry that could not be written comes back as -1,
    // while the call still answers 1 for the other. Slot 1 thus receives the first record, "a", in
    // place of "b".
    int32_t again[2] = {1, 9}; // 9 is free
    ASSERT_EQ(MH_pimWriteRecords(again, two.data(), 2), 1);
    EXPECT_EQ(again[0], 1);
    EXPECT_EQ(again[1], -1);
    // Field 4 is Email, at offset 120. The two calls after it are refused because record 9 is free
    // and field 6 does not exist.
    ASSERT_EQ(MH_pimWriteField(1, 4, reinterpret_cast<const uint8_t*>("mail@x"), 6), 1);
    EXPECT_EQ(MH_pimWriteField(9, 4, reinterpret_cast<const uint8_t*>("m"), 1), 0);
    EXPECT_EQ(MH_pimWriteField(1, 6, reinterpret_cast<const uint8_t*>("m"), 1), 0);
    EXPECT_EQ(MH_pimWriteRecordAt(1, two.data()), 0) << "used";
    reopen();
    std::vector<uint8_t> expected = contact("a", "1", 0);
    std::memcpy(expected.data() + 120, "mail@x", 6);
    EXPECT_EQ(record(1), expected);
    int32_t used[3];
    EXPECT_EQ(MH_pimListRecords(used, 3), 2);
    EXPECT_EQ(MH_pimGetFreeCount(), 198);
    EXPECT_EQ(MH_pimReadRecord(2, expected.data()), 0);
    EXPECT_EQ(MH_pimReadRecord(200, expected.data()), 0);
}

TEST_F(PhoneBook, GroupsUpToTenSurviveAReopen) {
    ASSERT_EQ(MH_pimOpen(), 1);
    // The four default groups take 0 to 3, so the first one added gets 4. Ten is the limit, and
    // the full file has 4 + 10 * 30 = 304 bytes.
    for (int32_t n = 4; n < 10; n++)
        EXPECT_EQ(MH_pimAddGroup(("group" + std::to_string(n)).c_str()), n);
    EXPECT_EQ(MH_pimAddGroup("eleventh"), -1);
    reopen();
    EXPECT_EQ(MH_pimGetGroupCount(), 10);
    char name[30];
    ASSERT_EQ(MH_pimGetGroupName(9, name, sizeof name), 1);
    EXPECT_STREQ(name, "group9");
    EXPECT_EQ(MH_pimGetGroupName(10, name, sizeof name), 0);
    EXPECT_EQ(fs::file_size("group"), 304u);
}

// Each case damages one file of a phone book that opened; open must then refuse it.
TEST_F(PhoneBook, CorruptFilesAreRefusedByOpen) {
    ASSERT_EQ(MH_pimOpen(), 1);
    MH_pimClose();
    // Good copies taken after closing; the cases are cut from them and the files are put back from
    // them.
    const std::string group = readFile("group"), schema = readFile("schema"),
                      shortcut = readFile("shortcut"), db = readFile("pimsdb");
    // Builds one 32-byte schema entry: the size, the type, then a name padded with zeros.
    auto field = [](uint8_t size, uint8_t type) {
        std::string f(32, '\0');
        f[0] = char(size);
        f[1] = char(type);
        f[2] = 'x';
        return f;
    };
    // Each case breaks one rule and keeps the rest, so the refusal has a single cause. Eleven
    // groups come with all 330 bytes, and 201 records with a file of the usual length. The
    // seven-field schema is valid in itself, but its records of 152 bytes no longer fit a pimsdb
    // made for 151.
    const struct {
        const char* what;
        const char* file;
        std::string bytes;
    } cases[] = {
        {"eleven groups", "group", word(11) + std::string(330, 'g')},
        {"a negative group count", "group", word(-1)},
        {"groups cut short", "group", word(4) + std::string(100, 'g')},
        {"no count", "group", "ab"},
        {"21 fields", "schema", word(21) + std::string(21 * 32, '\x01')},
        {"a field of size 0", "schema", word(1) + field(0, 1)},
        {"a field of type 5", "schema", word(1) + field(4, 5)},
        {"fields cut short", "schema", schema.substr(0, 100)},
        {"a schema larger than pimsdb", "schema", word(7) + schema.substr(4) + field(1, 1)},
        {"201 shortcuts", "shortcut", word(201) + shortcut.substr(4)},
        {"shortcuts cut short", "shortcut", shortcut.substr(0, 803)},
        {"201 records", "pimsdb", word(201) + db.substr(4)},
        {"pimsdb one byte short", "pimsdb", db.substr(0, db.size() - 1)},
        {"an empty pimsdb", "pimsdb", ""},
    };
    for (const auto& c : cases) {
        writeFile(c.file, c.bytes);
        EXPECT_EQ(MH_pimOpen(), 0) << c.what;
        // All four files are rewritten, not just the damaged one, and the open that follows shows
        // that a refusal does not keep a good phone book from opening.
        writeFile("group", group);
        writeFile("schema", schema);
        writeFile("shortcut", shortcut);
        writeFile("pimsdb", db);
        ASSERT_EQ(MH_pimOpen(), 1) << "restored after " << c.what;
        MH_pimClose();
    }
}

} // namespace
