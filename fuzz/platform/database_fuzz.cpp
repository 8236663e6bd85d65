// Feeds arbitrary bytes as a database file to the C database functions: opened, every record
// function on the ids that matter (none, the first, the last, past the end, one whose offset
// would wrap in 32 bits), listed and sorted, changed, reopened. Scratch blocks must all be
// given back and no descriptor kept.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "handset/services/fs.h"
#include "platform/database.h"
#include "vm/heap.h"
#include "vm/program.h"
#include "vm/thread.h"

namespace {

std::string dbPath;
std::string folder;

void removeFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}
ResourceSlot slots[kResourceSlots];
ProgramEnv environment;
ThreadRecord thread;
int32_t recordSize = 1;

// A program of the private area "/W/pri/" in a folder of its own, current on this thread.
void setUp() {
    setHeapSize(256 * 1024);
    rvk_heapInit();
    char pattern[] = "/dev/shm/handemu-dbfuzz-XXXXXX";
    char fallback[] = "/tmp/handemu-dbfuzz-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) {
        dir = mkdtemp(fallback);
    }
    if (!dir) {
        std::abort();
    }
    folder = dir;
    std::atexit(removeFolder);
    std::string root = folder + "/W";
    mkdir(root.c_str(), 0700);
    mkdir((root + "/pri").c_str(), 0700);
    MH_fsSetRoot(root);
    dbPath = root + "/pri/f.db";
    for (int i = 0; i < kResourceSlots; i++) {
        slots[i].index = i;
    }
    environment.rights = 0xFFFFFFFFu;
    std::strcpy(environment.privateDir, "/W/pri/");
    ProgramRecord& p = vmPrograms[0];
    p.resources = slots;
    p.resourceCount = kResourceSlots;
    p.env = &environment;
    p.classArea = 1;
    programCount = 1;
    thread.program = &p;
    vmCurrentThread = &thread;
}

int32_t oddFirstByte(const void* record) {
    return static_cast<const uint8_t*>(record)[0] & 1;
}

int32_t byBytes(const void* a, const void* b) {
    return std::memcmp(a, b, size_t(recordSize));
}

void exercise(int32_t db) {
    recordSize = MC_dbGetRecordSize(db);
    int32_t count = MC_dbGetNumberOfRecords(db);
    int32_t ids[64];
    MC_dbListRecordsUnfiltered(db, ids, 64);
    MC_dbSortRecords(db, ids, 64, nullptr, nullptr);
    if (recordSize > 0 && recordSize <= 64) {
        MC_dbSortRecords(db, ids, 64, byBytes, oddFirstByte);
    }
    uint8_t buffer[64];
    const int32_t past = count < INT32_MAX ? count + 1 : INT32_MIN;
    const int32_t idsToTry[] = {-1, 0, 1, 2, 3, count, past, 0x1745D175, INT32_MAX};
    for (int32_t id : idsToTry) {
        MC_dbSelectRecord(db, id, buffer, sizeof buffer);
        MC_dbUpdateRecord(db, id, "xy", 2);
    }
    MC_dbInsertRecord(db, "abc", 3);
    MC_dbDeleteRecord(db, 1);
    MC_dbDeleteRecord(db, 2);
    MC_dbInsertRecord(db, "defgh", 5);
    MC_dbSortRecords(db, ids, 64, nullptr, oddFirstByte);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    if (size > 1 << 16) {
        return 0;
    }
    FILE* f = std::fopen(dbPath.c_str(), "wb");
    if (!f || std::fwrite(data, 1, size, f) != size || std::fclose(f) != 0) {
        std::abort();
    }
    const uint32_t mark = scratchMark();
    for (int round = 0; round < 2; round++) {
        int32_t db = MC_dbOpenDataBase("f", 8, 0, MC_PRIVATE_ACCESS);
        if (db > 0) {
            exercise(db);
            MC_dbCloseDataBase(db);
        }
    }
    char names[32];
    MC_dbListDataBases(names, sizeof names);
    MC_dbGetDataBaseArea("f");
    // Everything given back: scratch and descriptors.
    if (scratchMark() != mark) {
        std::abort();
    }
    for (const ResourceSlot& s : slots) {
        if (s.kind != kResourceFree) {
            std::abort();
        }
    }
    return 0;
}
