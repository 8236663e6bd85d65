// The C database API through nEnv on the VM thread, its files compared byte for byte.
#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "handset/services/fs.h"
#include "platform/nenv.h"
#include "tests/files/files_support.h"

namespace filestest {
namespace {

std::string zeros(size_t bytes) {
    return std::string(2 * bytes, '0');
}

// The 45-byte header in hex.
std::string header(uint32_t size, uint32_t next, uint32_t free, uint32_t count) {
    char words[41];
    std::snprintf(words, sizeof words, "%08x%08x%08x%08x", size, next, free, count);
    // 5 bytes of tag, four big-endian words of 4 bytes and 24 zero bytes make the 45. For
    // instance, header(10, 1, 0, 1) holds the words 0000000a 00000001 00000000 00000001.
    return "766b636462" + std::string(words) + zeros(24);
}

class CDatabase : public FilesTest {
protected:
    // Runs fn on the VM thread, the system program current; answers the console.
    std::string onVm(const std::function<void(const NEnvApi&)>& fn) {
        // Guards against a run that ends before it reaches the callback, when none of fn's checks
        // could fail. An ASSERT that fails inside fn returns from fn alone, so ran still becomes
        // true.
        bool ran = false;
        std::string console = runSystem("files.CletCases", "", [&] {
                                  fn(nEnvTable()->api);
                                  ran = true;
                              }).console;
        EXPECT_TRUE(ran);
        return console;
    }
    // Reads the host's file even while the database is open, so the tests see what a call has
    // written by the time it returns.
    std::string file(const char* name) { return hex(readFile(W() / "pri" / name)); }
};

TEST_F(CDatabase, CreateInsertDeleteAndReuseWriteTheseBytes) {
    onVm([&](const NEnvApi& api) {
        int32_t db = api.MC_dbOpenDataBase("t", 10, 1, MC_PRIVATE_ACCESS);
        ASSERT_EQ(db, 1);
        EXPECT_EQ(file("t.db"), header(10, 0, 0, 0));
        EXPECT_EQ(api.MC_dbInsertRecord(db, "abc", 3), 1);
        // A slot is one flag byte, 01 when in use, and the record padded with zeros to the record
        // size: here 1 + 3 + 7 = 11 bytes. Of the header words after the size, the first counts
        // the slots made, the next the freed ones and the last the records in use.
        EXPECT_EQ(file("t.db"), header(10, 1, 0, 1) +
                                    "01"
                                    "616263" +
                                    zeros(7));
        EXPECT_EQ(api.MC_dbInsertRecord(db, "defghijklm", 10), 2);
        EXPECT_EQ(api.MC_dbDeleteRecord(db, 1), 0);
        // The freed slot keeps its bytes; only its flag changes.
        EXPECT_EQ(file("t.db"), header(10, 2, 1, 1) +
                                    "00"
                                    "616263" +
                                    zeros(7) +
                                    "01"
                                    "6465666768696a6b6c6d");
        // A freed slot is taken before a new one is added: the id is 1 again, the slot count stays
        // 2 and the free count returns to 0. The zero padding wipes the rest of "abc", so its "c"
        // doesn't show behind "xy".
        EXPECT_EQ(api.MC_dbInsertRecord(db, "xy", 2), 1);
        EXPECT_EQ(file("t.db"), header(10, 2, 0, 2) +
                                    "01"
                                    "7879" +
                                    zeros(8) +
                                    "01"
                                    "6465666768696a6b6c6d");
        EXPECT_EQ(api.MC_dbGetNumberOfRecords(db), 2);
        EXPECT_EQ(api.MC_dbGetRecordSize(db), 10);
        EXPECT_EQ(api.MC_dbCloseDataBase(db), 0);
        EXPECT_EQ(api.MC_dbCloseDataBase(db), -2);
    });
}

TEST_F(CDatabase, ArgumentAndRecordCodes) {
    std::string console = onVm([&](const NEnvApi& api) {
        int32_t db = api.MC_dbOpenDataBase("c", 10, 1, MC_PRIVATE_ACCESS);
        ASSERT_GT(db, 0);
        ASSERT_EQ(api.MC_dbInsertRecord(db, "one", 3), 1);
        char buffer[16];
        // The calls run while the array is filled, from top to bottom as brace initialisation
        // guarantees; the loop below just compares. So the order of rows matters: "delete" must
        // precede the rows on a freed slot, and rows that need the open database must precede
        // "close".
        const struct {
            const char* what;
            int32_t got, want;
        } cases[] = {
            {"11 bytes into 10", api.MC_dbInsertRecord(db, "0123456789A", 11), -21},
            {"no data", api.MC_dbInsertRecord(db, nullptr, 3), -9},
            {"no bytes", api.MC_dbInsertRecord(db, "x", 0), -9},
            {"9-byte buffer", api.MC_dbSelectRecord(db, 1, buffer, 9), -18},
            {"no buffer", api.MC_dbSelectRecord(db, 1, nullptr, 10), -9},
            {"select past the last slot", api.MC_dbSelectRecord(db, 2, buffer, 10), -22},
            {"select 0", api.MC_dbSelectRecord(db, 0, buffer, 10), -22},
            {"select -1", api.MC_dbSelectRecord(db, -1, buffer, 10), -22},
            {"update past the last slot", api.MC_dbUpdateRecord(db, 2, "x", 1), -22},
            {"update with 11", api.MC_dbUpdateRecord(db, 1, "0123456789A", 11), -21},
            {"delete past the last slot", api.MC_dbDeleteRecord(db, 2), -22},
            {"delete 0", api.MC_dbDeleteRecord(db, 0), -22},
            {"handle 0", api.MC_dbInsertRecord(0, "x", 1), -2},
            {"handle never opened", api.MC_dbSelectRecord(7, 1, buffer, 10), -2},
            {"negative handle", api.MC_dbDeleteRecord(INT32_MIN, 1), -2},
            {"delete", api.MC_dbDeleteRecord(db, 1), 0},
            {"delete again", api.MC_dbDeleteRecord(db, 1), -22},
            {"select a freed slot", api.MC_dbSelectRecord(db, 1, buffer, 10), -22},
            {"update a freed slot", api.MC_dbUpdateRecord(db, 1, "x", 1), -22},
            {"close", api.MC_dbCloseDataBase(db), 0},
            {"missing without create", api.MC_dbOpenDataBase("none", 10, 0, 1), -12},
            {"create of size 0", api.MC_dbOpenDataBase("z", 0, 1, 1), -9},
            {"no name", api.MC_dbOpenDataBase(nullptr, 10, 1, 1), -9},
            {"area 4", api.MC_dbOpenDataBase("c", 10, 0, 4), -9},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(c.got, c.want) << c.what;
        }
        // An existing database keeps its own record size.
        db = api.MC_dbOpenDataBase("c", 20, 1, MC_PRIVATE_ACCESS);
        EXPECT_EQ(api.MC_dbGetRecordSize(db), 10);
        api.MC_dbCloseDataBase(db);
    });
    EXPECT_NE(console.find("MC_dbOpenDataBase: db file don't exist\n"), std::string::npos);
    EXPECT_NE(console.find("MC_dbOpenDataBase: wrong parameter\n"), std::string::npos);
    EXPECT_NE(console.find("MC_dbSelectRecord: wrong parameter?\n"), std::string::npos);
    // Asking for a missing database without the create flag must not leave a file behind.
    EXPECT_FALSE(fs::exists(W() / "pri/none.db"));
}

TEST_F(CDatabase, SelectReadsTheRecordAloneAndUpdateKeepsTheTail) {
    onVm([&](const NEnvApi& api) {
        int32_t db = api.MC_dbOpenDataBase("s", 4, 1, MC_PRIVATE_ACCESS);
        api.MC_dbInsertRecord(db, "abcd", 4);
        api.MC_dbInsertRecord(db, "efgh", 4);
        uint8_t buffer[12];
        // The buffer is three times the record size; the fill shows that a select writes the
        // record's 4 bytes and leaves the other 8 alone.
        std::memset(buffer, 0xEE, sizeof buffer);
        ASSERT_EQ(api.MC_dbSelectRecord(db, 1, buffer, sizeof buffer), 0);
        EXPECT_EQ(hex(std::string(reinterpret_cast<char*>(buffer), sizeof buffer)),
                  "61626364"
                  "eeeeeeeeeeeeeeee");
        // An update writes just the bytes it is given, so "gh" stays. An insert instead fills the
        // rest of its slot with zeros.
        EXPECT_EQ(api.MC_dbUpdateRecord(db, 2, "XY", 2), 0);
        ASSERT_EQ(api.MC_dbSelectRecord(db, 2, buffer, 4), 0);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), "XYgh");
        api.MC_dbCloseDataBase(db);
    });
}

TEST_F(CDatabase, HeadersThatCannotBeRightAreRefusedAtOpen) {
    // In "slots the file lacks" the header claims 3 slots of 5 bytes, which needs 45 + 15 = 60
    // bytes, but the file ends after two, at 55. The last two files are shorter than a header, so
    // they fail at the read and log another text.
    const struct {
        const char* what;
        std::string bytes;
        const char* log;
    } cases[] = {
        {"magic", "766b63646300000004" + zeros(36), "checkHeader invalid header"},
        {"record size 0", header(0, 0, 0, 0), "checkHeader invalid header"},
        {"negative record size", header(0xFFFFFFFF, 0, 0, 0), "checkHeader invalid header"},
        {"negative next id", header(4, 0x80000000, 0, 0), "checkHeader invalid header"},
        {"negative free count", header(4, 1, 0xFFFFFFFF, 0), "checkHeader invalid header"},
        {"negative record count", header(4, 1, 0, 0xFFFFFFFE), "checkHeader invalid header"},
        {"slots the file lacks",
         header(4, 3, 0, 3) + "01"
                              "61626364"
                              "01"
                              "65666768",
         "checkHeader invalid header"},
        {"20 bytes", header(4, 0, 0, 0).substr(0, 40), "checkHeader error(read)"},
        {"empty", "", "checkHeader error(read)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(W() / "pri/bad.db", unhex(c.bytes));
        int32_t got = 0;
        // The create flag is set, yet a file with a bad header must not be replaced by a new
        // database: the open answers -1 and the bytes stay as they were.
        std::string console =
            onVm([&](const NEnvApi& api) { got = api.MC_dbOpenDataBase("bad", 4, 1, 1); });
        EXPECT_EQ(got, -1);
        EXPECT_NE(console.find(std::string("MC_dbOpenDataBase: ") + c.log + "\n"),
                  std::string::npos)
            << console;
        EXPECT_EQ(hex(readFile(W() / "pri/bad.db")), c.bytes);
    }
}

// An id whose slot offset, cut to 32 bits, would fall inside the header.
int32_t idWrappingOntoTheHeader(int32_t recordSize) {
    // Slot s, counted from 0, lies at 45 + s * step, where step is the flag byte plus the record.
    // To hit a target modulo 2^32, s must be (target - 45) times the inverse of step. That inverse
    // exists only for an odd step, so recordSize must be even.
    const uint32_t step = uint32_t(recordSize) + 1;
    uint32_t inverse = 1; // of step modulo 2^32 (step is odd)
    // Newton's iteration doubles the number of correct low bits each time. The starting value 1 is
    // right in the lowest bit for an odd step, so five rounds give 2, 4, 8, 16 and then all 32
    // bits.
    for (int i = 0; i < 5; i++) {
        inverse *= 2 - step * inverse;
    }
    for (uint32_t target = 0; target < 45; target++) {
        uint32_t slot = (target - 45u) * inverse;
        // The bound keeps slot + 1, the id, a positive int32_t. For recordSize 10 target 0 already
        // fits: slot 1171354713 times 11 is 12884901843, and 45 more make 12884901888, three times
        // 2^32, which cut to 32 bits is offset 0.
        if (slot < uint32_t(INT32_MAX)) {
            EXPECT_EQ(uint32_t(45 + slot * step), target);
            return int32_t(slot + 1);
        }
    }
    return 0;
}

TEST_F(CDatabase, IdThatWouldWrapOntoTheHeaderIsNoRecord) {
    onVm([&](const NEnvApi& api) {
        int32_t db = api.MC_dbOpenDataBase("w", 10, 1, MC_PRIVATE_ACCESS);
        api.MC_dbInsertRecord(db, "keep", 4);
        const std::string before = file("w.db");
        int32_t id = idWrappingOntoTheHeader(10);
        ASSERT_GT(id, 1);
        char buffer[10];
        // The database has one slot, so this id is past the last and answers -22 like any other.
        // With an offset cut to 32 bits, these four bytes would land on the header, which is why
        // the whole file is compared afterwards.
        EXPECT_EQ(api.MC_dbUpdateRecord(db, id, "\x7f\xff\xff\xff", 4), -22);
        EXPECT_EQ(api.MC_dbSelectRecord(db, id, buffer, 10), -22);
        EXPECT_EQ(api.MC_dbDeleteRecord(db, id), -22);
        EXPECT_EQ(file("w.db"), before);
        api.MC_dbCloseDataBase(db);
    });
}

// A filter keeps the records for which it answers nonzero, so this one drops those that begin with
// 'x'.
int32_t byFirstByte(const void* record) {
    return static_cast<const uint8_t*>(record)[0] != 'x';
}
// Passing the arguments to memcmp in reverse turns the order round. It reads 4 bytes of each, so
// it suits only records of at least that size.
int32_t descending(const void* a, const void* b) {
    return std::memcmp(b, a, 4);
}

TEST_F(CDatabase, ListAndSort) {
    std::string console = onVm([&](const NEnvApi& api) {
        int32_t db = api.MC_dbOpenDataBase("o", 1, 1, MC_PRIVATE_ACCESS);
        for (const char* r : {"b", "c", "a"}) {
            api.MC_dbInsertRecord(db, r, 1);
        }
        int32_t ids[8] = {};
        ASSERT_EQ(api.MC_dbSortRecords(db, ids, 8, nullptr, nullptr), 3);
        // The sort yields ids, not records: "b", "c" and "a" got ids 1, 2 and 3, so by contents
        // the order is 3, 1, 2. Room is counted in ids, so 2 places for 3 ids answer -18 below.
        EXPECT_EQ(std::vector<int32_t>(ids, ids + 3), (std::vector<int32_t>{3, 1, 2}));
        EXPECT_EQ(api.MC_dbListRecordsUnfiltered(db, ids, 2), -18);
        EXPECT_EQ(api.MC_dbListRecordsUnfiltered(db, nullptr, 8), -9);
        api.MC_dbCloseDataBase(db);

        // Four-byte records in a random order: sorted by contents, with and without a compare
        // function and a filter, over the slots that remain after deletes.
        db = api.MC_dbOpenDataBase("r", 4, 1, MC_PRIVATE_ACCESS);
        std::mt19937 random(7);
        std::vector<std::string> records;
        for (int i = 0; i < 200; i++) {
            char r[5];
            // One record in seven begins with 'x' to give the filter something to drop: i = 0, 7
            // and so on to 196, 29 in all. r has room for the 4 characters and the terminator,
            // which is not stored.
            std::snprintf(r, sizeof r, "%c%03d", i % 7 == 0 ? 'x' : 'a', int(random() % 1000));
            records.emplace_back(r, 4);
            ASSERT_EQ(api.MC_dbInsertRecord(db, r, 4), i + 1);
        }
        // Frees 22 slots, ids 5, 14 and so on to 194. Clearing the string marks the record as gone
        // and keeps the index in the vector equal to the id minus 1.
        for (int id = 5; id <= 200; id += 9) {
            api.MC_dbDeleteRecord(db, id);
            records[size_t(id - 1)].clear();
        }
        std::vector<int32_t> all(200);
        struct {
            MC_DbCompare compare;
            MC_DbFilter filter;
        } runs[] = {{nullptr, nullptr},
                    {descending, nullptr},
                    {nullptr, byFirstByte},
                    {descending, byFirstByte}};
        for (const auto& run : runs) {
            int32_t n = api.MC_dbSortRecords(db, all.data(), 200, run.compare, run.filter);
            // Contents are compared and not ids, since two records may be equal and then either id
            // may come first.
            std::vector<std::string> got, want;
            for (int32_t i = 0; i < n; i++) {
                got.push_back(records[size_t(all[size_t(i)] - 1)]);
            }
            for (const std::string& r : records) {
                if (!r.empty() && (!run.filter || r[0] != 'x')) {
                    want.push_back(r);
                }
            }
            std::sort(want.begin(), want.end());
            if (run.compare) {
                std::reverse(want.begin(), want.end());
            }
            EXPECT_EQ(got, want);
            // Among equal records an id listed twice could hide behind matching contents, so the
            // ids must all differ too.
            EXPECT_EQ(std::set<int32_t>(all.begin(), all.begin() + n).size(), size_t(n));
        }
        api.MC_dbCloseDataBase(db);
    });
    EXPECT_NE(console.find("MC_dbListRecords: buffer too small\n"), std::string::npos);
}

TEST_F(CDatabase, SortWithoutRoomForItsRecordsSaysSo) {
    std::string console = onVm([&](const NEnvApi& api) {
        // Records of 500 KB fit the heap of 1 MB one at a time, not two at once.
        int32_t db = api.MC_dbOpenDataBase("big", 500 * 1024, 1, MC_PRIVATE_ACCESS);
        ASSERT_EQ(api.MC_dbInsertRecord(db, "b", 1), 1);
        ASSERT_EQ(api.MC_dbInsertRecord(db, "a", 1), 2);
        int32_t ids[2];
        EXPECT_EQ(api.MC_dbSortRecords(db, ids, 2, nullptr, nullptr), -1);
        api.MC_dbCloseDataBase(db);
    });
    EXPECT_NE(console.find("MC_sortRecord : alloc error \n"), std::string::npos) << console;
}

TEST_F(CDatabase, DatabasesOfTheAreasAreListedFoundAndDeleted) {
    std::string console = onVm([&](const NEnvApi& api) {
        // The second 2 opens the "s" that is already there, which must not add another name: the
        // listing below has 3.
        for (int32_t area : {1, 2, 2}) {
            api.MC_dbCloseDataBase(api.MC_dbOpenDataBase(area == 1 ? "p" : "s", 4, 1, area));
        }
        api.MC_dbCloseDataBase(api.MC_dbOpenDataBase("q", 4, 1, 3));
        writeFile(W() / "sh/plain.txt", "not a database");
        char names[32];
        // Names come without ".db" and each ends in a zero byte, area by area, so three of them
        // take 6 bytes and a buffer of 5 is refused with -18. "plain.txt" is passed over.
        ASSERT_EQ(api.MC_dbListDataBases(names, sizeof names), 3);
        EXPECT_EQ(std::string(names, 6), std::string("p\0s\0q\0", 6));
        EXPECT_EQ(api.MC_dbListDataBases(names, 5), -18);
        EXPECT_EQ(api.MC_dbListDataBases(nullptr, 5), -9);
        EXPECT_EQ(api.MC_dbGetDataBaseArea("s"), 2);
        EXPECT_EQ(api.MC_dbGetDataBaseArea("q"), 3);
        EXPECT_EQ(api.MC_dbGetDataBaseArea("none"), -12);
        EXPECT_EQ(api.MC_dbGetDataBaseArea(std::string(256, 'n').c_str()), -9);
        EXPECT_EQ(api.MC_dbDeleteDataBase("s", 2), 0);
        EXPECT_EQ(api.MC_dbDeleteDataBase("s", 2), -12);
        EXPECT_EQ(api.MC_dbDeleteDataBase(nullptr, 2), -9);
        EXPECT_EQ(api.MC_dbDeleteDataBase("p", 0), -9);
        // Database names stay in their area too.
        EXPECT_EQ(api.MC_dbOpenDataBase("../p", 4, 1, 2), -1);
        // From W()/pri this name would come out at W()/x.db, which is checked below. A name that
        // leads out of its area answers -1 on open and -8 on delete.
        EXPECT_EQ(api.MC_dbOpenDataBase("a/../../x", 4, 1, 1), -1);
        EXPECT_EQ(api.MC_dbDeleteDataBase("../sh/plain.txt", 1), -8);
    });
    EXPECT_FALSE(fs::exists(W() / "sh/s.db"));
    EXPECT_TRUE(fs::exists(W() / "pri/p.db"));
    EXPECT_TRUE(fs::exists(W() / "sh/plain.txt"));
    EXPECT_FALSE(fs::exists(W() / "x.db"));
}

// The ids a database lists after reopening, each with its record.
std::map<int32_t, std::string> contents(const NEnvApi& api, const char* name) {
    std::map<int32_t, std::string> out;
    // Opened without the create flag, so that a lost file fails here instead of passing as an
    // empty database.
    int32_t db = api.MC_dbOpenDataBase(name, 4, 0, MC_PRIVATE_ACCESS);
    EXPECT_GT(db, 0) << "reopens";
    int32_t ids[16];
    int32_t n = api.MC_dbListRecordsUnfiltered(db, ids, 16);
    for (int32_t i = 0; i < n; i++) {
        char r[4];
        EXPECT_EQ(api.MC_dbSelectRecord(db, ids[i], r, 4), 0);
        out[ids[i]] = std::string(r, 4);
    }
    api.MC_dbCloseDataBase(db);
    return out;
}

TEST_F(CDatabase, AFailedWriteLeavesExactlyTheCompleteRecords) {
    using Records = std::map<int32_t, std::string>;
    const Records two = {{1, "aaaa"}, {2, "bbbb"}};
    const struct {
        const char* what;
        bool freeSlot; // the database starts with slot 2 freed
        // Runs the operation under test on an open database and answers its code; 0 or more counts
        // as success.
        std::function<int32_t(const NEnvApi&, int32_t)> op;
        Records before, after;
    } ops[] = {
        {"insert into a new slot",
         false,
         [](const NEnvApi& api, int32_t db) { return api.MC_dbInsertRecord(db, "cc", 2); },
         two,
         {{1, "aaaa"}, {2, "bbbb"}, {3, std::string("cc\0\0", 4)}}},
        {"insert into a freed slot",
         true,
         [](const NEnvApi& api, int32_t db) { return api.MC_dbInsertRecord(db, "cc", 2); },
         {{1, "aaaa"}},
         {{1, "aaaa"}, {2, std::string("cc\0\0", 4)}}},
        {"delete",
         false,
         [](const NEnvApi& api, int32_t db) { return api.MC_dbDeleteRecord(db, 1); },
         two,
         {{2, "bbbb"}}},
    };
    onVm([&](const NEnvApi& api) {
        for (const auto& op : ops) {
            bool succeeded = false;
            // Fails the operation's first write, then on a fresh database its second, and so on.
            // Once n exceeds the number of writes it makes, nothing fails, the operation succeeds
            // and the loop ends. The bound of 10 stops a loop in which that doesn't happen, and
            // the check after it reports that.
            for (int32_t n = 1; !succeeded && n < 10; n++) {
                SCOPED_TRACE(std::string(op.what) + ", write " + std::to_string(n) + " fails");
                fs::remove(W() / "pri/f.db");
                int32_t db = api.MC_dbOpenDataBase("f", 4, 1, MC_PRIVATE_ACCESS);
                api.MC_dbInsertRecord(db, "aaaa", 4);
                api.MC_dbInsertRecord(db, "bbbb", 4);
                if (op.freeSlot) {
                    api.MC_dbDeleteRecord(db, 2);
                }
                // Armed only after the set-up, so that write 1 is the operation's own first, and
                // disarmed before the close and the reopening, which must not be disturbed.
                MH_fsFailNthWrite(n);
                int32_t result = op.op(api, db);
                MH_fsFailNthWrite(0);
                api.MC_dbCloseDataBase(db);
                succeeded = result >= 0;
                // Opening the file anew shows what reached the host, not what the old handle
                // remembered.
                Records now = contents(api, "f");
                if (succeeded) {
                    EXPECT_EQ(now, op.after);
                } else {
                    // A failure says so, and leaves one of the two complete states.
                    EXPECT_EQ(result, -1);
                    // Either state will do, because the failing write may come before or after the
                    // one that makes the change count. A record with half its bytes would match
                    // neither.
                    EXPECT_TRUE(now == op.before || now == op.after) << now.size();
                }
            }
            EXPECT_TRUE(succeeded) << op.what;
        }
    });
}

} // namespace
} // namespace filestest
