// The Java database class (org.kwis.msp.db.DataBase) over org.kwis.msp.io.File: its two
// files byte for byte, ids reused, a header read back, and headers it must refuse.
#include <chrono>

#include "handset/services/fs.h"
#include "tests/files/files_support.h"
#include "vm/nativestack.h"

namespace filestest {
namespace {

// Wall-clock time since the epoch, so that it can be compared with the creation time that the Java
// side stores.
int64_t nowMillis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Shifts the value up one byte at a time, so 01 02 gives 258. The cast stops bytes from 0x80 up
// from extending their sign over the higher ones. The caller makes sure that at + n lies within
// the string.
int64_t bigEndian(const std::string& bytes, size_t at, size_t n) {
    int64_t v = 0;
    for (size_t i = 0; i < n; i++) {
        v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    }
    return v;
}

// Lets the Java scenario choose which of its coming writes fails, by handing its int argument on
// to the file layer.
extern "C" void failNthWrite() {
    MH_fsFailNthWrite(nativePopInt());
}

class JavaDatabase : public FilesTest {
protected:
    // One boot of the VM per call, with the scenario name as the first word of the arguments. The
    // native is bound for each scenario, whether or not it makes writes fail.
    std::string run(const std::string& arguments) {
        return programLines(
            runSystem("files.JavaDb", arguments, [] {
                EXPECT_TRUE(bindTestNative("files/JavaDb", "(I)V+failNthWrite", failNthWrite));
            }).console);
    }
};

// The 45 bytes are a five-byte magic, four four-byte fields, an eight-byte creation time and
// sixteen zero bytes: 5 + 16 + 8 + 16. The time cannot be known beforehand, so two clock readings
// around the run bound it.
TEST_F(JavaDatabase, NewDatabaseOfSizeTenIsAHeaderOfFortyFiveBytes) {
    int64_t before = nowMillis();
    EXPECT_EQ(run("create"), "");
    int64_t after = nowMillis();
    std::string index = readFile(W() / "pri/j.idx");
    // Stops the test here if the size is wrong, because the reads at fixed offsets below rely on
    // all 45 bytes.
    ASSERT_EQ(index.size(), 45u);
    EXPECT_EQ(hex(index.substr(0, 21)), "766b706462"
                                        "0000000a"
                                        "00000000"
                                        "00000000"
                                        "00000000");
    int64_t created = bigEndian(index, 21, 8);
    EXPECT_GE(created, before);
    EXPECT_LE(created, after);
    EXPECT_EQ(index.substr(29), std::string(16, '\0'));
    EXPECT_EQ(readFile(W() / "pri/j.db"), "");
}

// The scenario's output shows the reuse order: with 0 and then 2 deleted, the next insert gets 2.
// The files it leaves are then compared with what that output implies.
TEST_F(JavaDatabase, IdsAreReusedLastFreedFirstAndTheHeaderReadsBack) {
    EXPECT_EQ(run("records"),
              "insert 0, insert 1, delete 0, insert 0\n"
              // a reused slot holds nothing of the record before it
              "reused slot reads cc........\n"
              "updated reads Zc........\n"
              "deleted 0 then 2; reused 2\n"
              "second delete of 1: org.kwis.msp.db.DataBaseRecordException No such record ID\n"
              "reopened: size 10, records 1 (were 1), modified kept true\n"
              "free ids come back: 1 0 3\n");
    // Closed with ids 3 and 1 free: the header in its order, then the free list.
    std::string index = readFile(W() / "pri/r.idx");
    // The 45-byte header plus two free ids of four bytes each.
    ASSERT_EQ(index.size(), 53u);
    // After the magic come record size 10, next id 4, two free ids and two records. The numbers
    // have to agree: four ids handed out less two free ones leaves two records.
    EXPECT_EQ(hex(index.substr(0, 21)), "766b706462"
                                        "0000000a"
                                        "00000004"
                                        "00000002"
                                        "00000002");
    EXPECT_GT(bigEndian(index, 21, 8), 0);
    EXPECT_EQ(index.substr(29, 16), std::string(16, '\0'));
    EXPECT_EQ(hex(index.substr(45)), "00000003"
                                     "00000001");
    // Record n starts at n * 10, so four ids make 40 bytes. Ids 1 and 3 are free, yet "ff" and
    // "hh" are still there: a deletion leaves the data file's bytes alone. The length is given
    // because the string would otherwise end at its first zero byte.
    EXPECT_EQ(readFile(W() / "pri/r.db"),
              std::string(
                  "gg\0\0\0\0\0\0\0\0ff\0\0\0\0\0\0\0\0ee\0\0\0\0\0\0\0\0hh\0\0\0\0\0\0\0\0", 40));
}

// The messages are compared letter for letter, odd spelling included. The 55 bytes match a 45-byte
// index plus one ten-byte record.
TEST_F(JavaDatabase, ArgumentsSizesAndTheListOfDatabases) {
    EXPECT_EQ(run("misc"), "11 bytes: data too big\n"
                           "past the data: Not enough data\n"
                           "short buffer: Buffer is two small\n"
                           "id 7: No such record ID\n"
                           "update with 11 bytes: Data is too big\n"
                           "size of both files 55\n"
                           "Cannot find none data base file\n"
                           "deleted twice: No such db exists\n"
                           "size 0: recordSize must be positive\n"
                           "databases 2 p1 p2, p2 in area 1, none in -1\n");
    // A deletion has to take both files, not just the data.
    EXPECT_FALSE(fs::exists(W() / "pri/m.db"));
    EXPECT_FALSE(fs::exists(W() / "pri/m.idx"));
}

// Asking the same question twice must give the kept answer, but an insert has to make it stale:
// the last line includes the new record 4 beside 0.
TEST_F(JavaDatabase, SortFiltersAndOrdersAndKeepsItsLastAnswer) {
    EXPECT_EQ(run("sort"), "empty: null\n"
                           "all: 0,1,2,3\n"
                           "by key: 1,3,2,0\n"
                           "by name: 1,2,3,0\n"
                           "key 30: 0\n"
                           "same question, same answer true\n"
                           "after an insert: 4,0\n");
}

// Fails each of the two writes of an operation in turn. The messages show that a delete writes the
// header both times, while an insert writes its data first and the header second. After each
// failure the ids, the contents and the count of three must be unchanged.
TEST_F(JavaDatabase, AFailedWriteOfADeleteOrAnInsertLeavesTheDatabaseAsItWas) {
    EXPECT_EQ(run("failures"), "delete, write 1 failed: IOException: cannot write header\n"
                               "read again: 0,1,2 bbbb, records 3\n"
                               "delete, write 2 failed: IOException: cannot write header\n"
                               "read again: 0,1,2 bbbb, records 3\n"
                               "insert, write 1 failed: IOException: cannot write data\n"
                               "read again: 0,1,2 bbbb, records 3\n"
                               "insert, write 2 failed: IOException: cannot write header\n"
                               "read again: 0,1,2 bbbb, records 3\n");
}

// The header fields from offset 5, in hex: record size, next id, free count, records.
std::string index(const std::string& fields, const std::string& freeList = "") {
    // Gives 45 bytes as hex when the fields are 32 digits long: magic, fields, a zero time and
    // sixteen zero bytes. Each id in the free list adds eight digits.
    return "766b706462" + fields + "0000000000000000" + std::string(32, '0') + freeList;
}

// One run opens all the databases by name, so a refused header must also not disturb those opened
// after it.
TEST_F(JavaDatabase, HeadersThatCannotBeRightAreRefused) {
    // Each refused header breaks one rule. In "freemore" two ids are free though just one was
    // handed out; in "freeout" id 2 is free though the next id is 2, so 0 and 1 are the valid
    // ones. "freeshort" and "freehuge" have counts in range but lack the list in the file, hence
    // the read error. "freetwice" must stay at index 9, which the last check uses, and its hex
    // must stay lower case without spaces.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"magic",
         "766b636462" + index("0000000a"
                              "00000000"
                              "00000000"
                              "00000000")
                            .substr(10),
         "db index header corrupted"},
        {"size0",
         index("00000000"
               "00000000"
               "00000000"
               "00000000"),
         "db index header corrupted"},
        {"sizeneg",
         index("ffffffff"
               "00000000"
               "00000000"
               "00000000"),
         "db index header corrupted"},
        {"nextneg",
         index("0000000a"
               "fffffff0"
               "00000000"
               "00000000"),
         "db index header corrupted"},
        {"freeneg",
         index("0000000a"
               "00000002"
               "ffffffff"
               "00000000"),
         "db index header corrupted"},
        {"countneg",
         index("0000000a"
               "00000002"
               "00000000"
               "80000000"),
         "db index header corrupted"},
        {"freemore",
         index("0000000a"
               "00000001"
               "00000002"
               "00000000",
               "0000000000000000"),
         "db index header corrupted"},
        {"freeout",
         index("0000000a"
               "00000002"
               "00000001"
               "00000001",
               "00000002"),
         "db index header corrupted"},
        {"freeminus",
         index("0000000a"
               "00000002"
               "00000001"
               "00000001",
               "ffffffff"),
         "db index header corrupted"},
        {"freetwice",
         index("0000000a"
               "00000003"
               "00000002"
               "00000001",
               "0000000100000001"),
         "db index header corrupted"},
        {"freeshort",
         index("0000000a"
               "00000003"
               "00000002"
               "00000001",
               "00000001"),
         "Cannot read db header(free record list)"},
        {"freehuge",
         index("0000000a"
               "7fffffff"
               "7ffffff0"
               "00000000"),
         "Cannot read db header(free record list)"},
        {"short",
         index("0000000a"
               "00000000"
               "00000000"
               "00000000")
             .substr(0, 40),
         "Cannot read db header"},
        {"good",
         index("0000000a"
               "00000003"
               "00000002"
               "00000001",
               "0000000200000000"),
         nullptr},
    };
    std::string arguments = "corrupt";
    std::string expected;
    for (const auto& c : cases) {
        writeFile(W() / "pri" / (std::string(c.name) + ".idx"), unhex(c.bytes));
        // Thirty bytes are three records of ten, which agrees with the next id 3 of the "good"
        // header.
        writeFile(W() / "pri" / (std::string(c.name) + ".db"), std::string(30, 'd'));
        arguments += std::string(" ") + c.name;
        // A case without a message is one that must open. The lines follow the order of the table,
        // as the arguments do.
        expected +=
            std::string(c.name) + (c.message ? std::string(": ") + c.message : " opened") + "\n";
    }
    EXPECT_EQ(run(arguments), expected);
    // The refused files are as they were.
    EXPECT_EQ(hex(readFile(W() / "pri/freetwice.idx")), cases[9].bytes);
}

} // namespace
} // namespace filestest
