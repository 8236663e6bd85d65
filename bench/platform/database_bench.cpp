// The C database API against a plain C loop that makes the same pread, pwrite and fdatasync
// calls on the same file layout: 1000 inserts of 32-byte records, a listing of all of them
// and a sort by contents, on the host's disk. Rounds alternate (ours, the loop, ours, the
// loop) and every phase prints both times and their ratio.
//
//   database_bench [rounds]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "handset/services/fs.h"
#include "platform/nenv.h"
#include "tests/vm/vm_run.h"

namespace {

namespace fs = std::filesystem;

// Both sides store, list and sort the same random records, one through the database slots and the
// other with direct file calls. Each returns a Times in nanoseconds, which the beforeRun hook adds
// up over the rounds, and report prints the totals and their ratio. Every round starts from a
// deleted database and a deleted file, so no round inherits records from the one before. A failed
// call inside a timed phase aborts the program instead of giving a false time.
constexpr int kRecords = 1000;
constexpr int32_t kSize = 32;
constexpr int64_t kHeader = 45;

std::vector<std::string> records() {
    // A fixed seed keeps the records, and so the work of the sort, the same from run to run.
    std::mt19937 random(11);
    std::vector<std::string> out;
    for (int i = 0; i < kRecords; i++) {
        std::string r(kSize, '\0');
        for (char& c : r) {
            c = char('a' + random() % 26);
        }
        out.push_back(r);
    }
    return out;
}

int64_t nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Times {
    int64_t insert = 0, list = 0, sort = 0;
};

Times ours(const NEnvApi& api, const std::vector<std::string>& data) {
    Times t;
    // The result is ignored, since the first round has no database to delete.
    api.MC_dbDeleteDataBase("bench", MC_PRIVATE_ACCESS);
    int32_t db = api.MC_dbOpenDataBase("bench", kSize, 1, MC_PRIVATE_ACCESS);
    int64_t start = nowNs();
    for (const std::string& r : data) {
        if (api.MC_dbInsertRecord(db, r.data(), kSize) < 0) {
            std::abort();
        }
    }
    t.insert = nowNs() - start;
    std::vector<int32_t> ids(kRecords);
    start = nowNs();
    if (api.MC_dbListRecordsUnfiltered(db, ids.data(), kRecords) != kRecords) {
        std::abort();
    }
    t.list = nowNs() - start;
    start = nowNs();
    if (api.MC_dbSortRecords(db, ids.data(), kRecords, nullptr, nullptr) != kRecords) {
        std::abort();
    }
    t.sort = nowNs() - start;
    api.MC_dbCloseDataBase(db);
    return t;
}

// --- the plain loop: the calls the database makes, nothing else ---------------------------

void put32(uint8_t* p, uint32_t v) {
    // Big-endian: 32 is stored as 00 00 00 20.
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

int64_t slotAt(int64_t slot) {
    // Each slot is a flag byte followed by the record, 33 bytes in all: slot 0 starts at 45, slot
    // 1 at 78. Record ids count from 1, so the data of an id is at slotAt(id - 1) + 1.
    return kHeader + slot * (kSize + 1);
}

void writeSynced(int fd, const void* bytes, size_t n, int64_t at) {
    // Syncing after each write makes an insert cost three trips to the disk.
    if (pwrite(fd, bytes, n, at) != ssize_t(n) || fdatasync(fd) != 0) {
        std::abort();
    }
}

void readAt(int fd, void* bytes, size_t n, int64_t at) {
    if (pread(fd, bytes, n, at) != ssize_t(n)) {
        std::abort();
    }
}

// The same partition scheme over records read one comparison at a time.
void sortRange(int fd, int32_t* ids, int32_t lo, int32_t hi, uint8_t* pivot, uint8_t* current) {
    // Both bounds are inclusive. The recursive calls can share the pivot and current buffers
    // because the partition is finished by then, and each pass of this loop reads its pivot
    // afresh.
    while (lo < hi) {
        readAt(fd, pivot, kSize, slotAt(ids[lo + (hi - lo) / 2] - 1) + 1);
        int32_t i = hi, j = lo;
        // Contents b, c, a with pivot c: j stops at c and i at a, they swap to b, a, c, and the
        // scans end with i = 1 and j = 2. What is left to sort is lo to i and j to hi.
        while (i >= j) {
            while (j < hi) {
                readAt(fd, current, kSize, slotAt(ids[j] - 1) + 1);
                // Records equal to the pivot stop both scans, so a run of duplicates is split near
                // its middle and not left all on one side.
                if (std::memcmp(current, pivot, kSize) >= 0) {
                    break;
                }
                j++;
            }
            while (lo < i) {
                readAt(fd, current, kSize, slotAt(ids[i] - 1) + 1);
                if (std::memcmp(current, pivot, kSize) <= 0) {
                    break;
                }
                i--;
            }
            if (i >= j) {
                std::swap(ids[i], ids[j]);
                i--;
                j++;
            }
        }
        // Recursion takes the smaller part and the loop keeps the larger, so the depth stays
        // within about 10 calls for 1000 records.
        if (i - lo < hi - j) {
            if (lo < i) {
                sortRange(fd, ids, lo, i, pivot, current);
            }
            lo = j;
        } else {
            if (j < hi) {
                sortRange(fd, ids, j, hi, pivot, current);
            }
            hi = i;
        }
    }
}

Times plainLoop(const fs::path& file, const std::vector<std::string>& data) {
    Times t;
    fs::remove(file);
    int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    // The bytes not named here are zero, so the counts at offset 9 start at 0. The header is
    // written before the clock starts and is not part of the insert time.
    uint8_t header[kHeader] = {'v', 'k', 'c', 'd', 'b'};
    put32(header + 5, kSize);
    writeSynced(fd, header, sizeof header, 0);
    uint8_t words[16];
    int64_t start = nowNs();
    for (int32_t slot = 0; slot < kRecords; slot++) {
        readAt(fd, words, 16, 5);
        // The record reaches the disk before its flag, and the counts come last. An interruption
        // after this write leaves a slot that the listing skips, not a marked slot with partial
        // data.
        writeSynced(fd, data[size_t(slot)].data(), kSize, slotAt(slot) + 1);
        const uint8_t used = 1;
        writeSynced(fd, &used, 1, slotAt(slot));
        uint8_t counts[12];
        // After the third insert these hold 3, 0 and 3, written over bytes 9 to 20 of the header.
        put32(counts, uint32_t(slot + 1));
        put32(counts + 4, 0);
        put32(counts + 8, uint32_t(slot + 1));
        writeSynced(fd, counts, sizeof counts, 9);
    }
    t.insert = nowNs() - start;
    std::vector<int32_t> ids;
    auto list = [&] {
        ids.clear();
        readAt(fd, words, 16, 5);
        for (int32_t slot = 0; slot < kRecords; slot++) {
            uint8_t flag;
            readAt(fd, &flag, 1, slotAt(slot));
            if (flag == 1) {
                ids.push_back(slot + 1);
            }
        }
    };
    start = nowNs();
    list();
    t.list = nowNs() - start;
    start = nowNs();
    // The sort phase builds its ids anew, so its time includes the 1001 reads of a listing.
    list();
    readAt(fd, words, 16, 5);
    uint8_t pivot[kSize], current[kSize];
    // The upper bound is the last index, 999 for 1000 ids; with no ids it would be -1 and the sort
    // would do nothing.
    sortRange(fd, ids.data(), 0, int32_t(ids.size()) - 1, pivot, current);
    t.sort = nowNs() - start;
    close(fd);
    return t;
}

void report(const char* what, int64_t ours, int64_t loop) {
    std::printf("%-28s ours %9.2f ms   plain loop %9.2f ms   ratio %.2f\n", what, ours / 1e6,
                loop / 1e6, double(ours) / double(loop));
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2;
    // A writable array is needed, as mkdtemp puts the chosen name in place of the X characters.
    char pattern[] = "/tmp/handemu-dbbench-XXXXXX";
    if (!mkdtemp(pattern)) {
        return 1;
    }
    const fs::path dir = pattern;
    fs::create_directories(dir / "W/pri");
    // The root is set before the VM starts, because the hook opens the database while runVm is
    // running.
    MH_fsSetRoot((dir / "W").string());
    const std::vector<std::string> data = records();
    Times sumOurs, sumLoop;
    VmRunOptions options;
    options.mainClass = "org.kwis.msp.lcdui.Main";
    options.beforeRun = [&] {
        const NEnvApi& api = nEnvTable()->api;
        for (int round = 0; round < rounds; round++) {
            Times a = ours(api, data);
            Times b = plainLoop(dir / "plain.db", data);
            // The reported ratios are total over total, so a slow round weighs more than it would
            // in a mean of ratios.
            sumOurs.insert += a.insert, sumOurs.list += a.list, sumOurs.sort += a.sort;
            sumLoop.insert += b.insert, sumLoop.list += b.list, sumLoop.sort += b.sort;
        }
    };
    VmRunResult vm = runVm(options);
    // The scratch directory goes before the boot check, so a failed start leaves nothing behind
    // either.
    fs::remove_all(dir);
    if (!vm.booted) {
        std::fputs(vm.console.c_str(), stderr);
        return 1;
    }
    std::printf("%d rounds of %d records of %d bytes, files on %s\n", rounds, kRecords, kSize,
                fs::temp_directory_path().c_str());
    report("1000 inserts", sumOurs.insert, sumLoop.insert);
    report("listing 1000 records", sumOurs.list, sumLoop.list);
    report("sorting 1000 records", sumOurs.sort, sumLoop.sort);
    report("all three", sumOurs.insert + sumOurs.list + sumOurs.sort,
           sumLoop.insert + sumLoop.list + sumLoop.sort);
    return 0;
}
