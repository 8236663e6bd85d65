#include "platform/database.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/area_files.h"
#include "vm/heap.h"
#include "vm/osdep.h"
#include "vm/program.h"

namespace {

constexpr int64_t kHeaderBytes = 45;
constexpr char kMagic[5] = {'v', 'k', 'c', 'd', 'b'};
// The counting words: record size, next id, free count, record count.
constexpr int64_t kRecordSizeAt = 5;
constexpr int64_t kNextIdAt = 9;
constexpr int64_t kFreeCountAt = 13;

uint32_t readU32BE(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void writeU32BE(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

// The counting words of the header, read back as signed.
struct Header {
    int32_t recordSize;
    int32_t nextId; // slots ever used
    int32_t freeCount;
    int32_t recordCount;
};

// The handset descriptor of a handle; -2 when it names none of the caller's databases.
int32_t dbFile(int32_t handle) {
    return handle < 1 ? -2 : fileHandsetDesc(handle - 1, kResourceDatabase);
}

// The words of the header bytes from offset 5 on.
Header parseHeader(const uint8_t* words) {
    return Header{int32_t(readU32BE(words)), int32_t(readU32BE(words + 4)),
                  int32_t(readU32BE(words + 8)), int32_t(readU32BE(words + 12))};
}

int32_t readHeader(int32_t fd, Header& h) {
    uint8_t words[16];
    if (MH_fsReadAt(fd, words, sizeof words, kRecordSizeAt) != int32_t(sizeof words)) {
        return -1;
    }
    h = parseHeader(words);
    return 0;
}

// The header of a handle's file with a usable record size: 0, -2 for a handle that is none,
// -1 after the record functions' common text.
int32_t headerOf(int32_t handle, int32_t& fd, Header& h) {
    fd = dbFile(handle);
    if (fd < 0) {
        return fd;
    }
    if (readHeader(fd, h) < 0 || h.recordSize < 1) {
        osDepPrintf("MC_dbInsertRecord: wrong record size, broken db?\n");
        return -1;
    }
    return 0;
}

// The header for a record of `length` bytes to be written: 0, or the code of a bad handle or
// header, no data (-9) or a record too large (-21).
int32_t recordArguments(int32_t handle, const void* data, int32_t length, int32_t& fd, Header& h) {
    if (int32_t r = headerOf(handle, fd, h); r < 0) {
        return r;
    }
    if (length <= 0 || !data) {
        return -9;
    }
    return length > h.recordSize ? -21 : 0;
}

// Where slot i begins (its flag byte), in 64 bits: no id wraps onto another slot or the header.
int64_t slotOffset(int64_t slot, int32_t recordSize) {
    return kHeaderBytes + slot * (int64_t(recordSize) + 1);
}

// The words from `at` on, written at once.
int32_t writeWords(int32_t fd, int64_t at, std::initializer_list<int32_t> values) {
    uint8_t bytes[16];
    int32_t n = 0;
    for (int32_t v : values) {
        writeU32BE(bytes + n, uint32_t(v));
        n += 4;
    }
    return MH_fsWriteAt(fd, bytes, n, at) == n ? 0 : -1;
}

// A slot's flag: 1 used, 0 free; -22 past the end of the file; -4 no such place; -1 unread.
int32_t readFlag(int32_t fd, int64_t at) {
    uint8_t flag = 0;
    int32_t r = MH_fsReadAt(fd, &flag, 1, at);
    if (r == -23) {
        return -22;
    }
    if (r < 0) {
        return r == -4 ? -4 : -1;
    }
    return flag;
}

// Whether slot `id - 1`, whose flag is at `at`, is in use: 1, or -22 for a free slot or one
// past the end of the file, or -1 after the caller's text for no such place or a failed read.
int32_t slotInUse(int32_t fd, int64_t at, const char* seekText, const char* readText) {
    int32_t flag = readFlag(fd, at);
    if (flag == -4 || flag == -1) {
        osDepPrintf("%s", flag == -4 ? seekText : readText);
        return -1;
    }
    return flag == -22 || flag == 0 ? -22 : 1;
}

// Where the slot of a record id lies when the id names a used slot: 0 with *at, or -22 for
// an id outside 1 .. next id (before anything is read) or a free slot, or -1 as slotInUse.
int32_t usedSlotOf(int32_t fd, const Header& h, int32_t id, const char* seekText,
                   const char* readText, int64_t* at) {
    if (id < 1 || id > h.nextId) {
        return -22;
    }
    *at = slotOffset(id - 1, h.recordSize);
    int32_t used = slotInUse(fd, *at, seekText, readText);
    return used < 0 ? used : 0;
}

// The first free slot among those ever used, or -1.
int32_t findFreeSlot(int32_t fd, const Header& h) {
    for (int32_t i = 0; i < h.nextId; i++) {
        int32_t flag = readFlag(fd, slotOffset(i, h.recordSize));
        if (flag < 0) {
            return -1;
        }
        if (flag == 0) {
            return i;
        }
    }
    return -1;
}

// Reads slot `id - 1`'s record into `record` (record size bytes); false when it is no
// complete used slot.
bool readRecord(int32_t fd, const Header& h, int32_t id, uint8_t* record) {
    return MH_fsReadAt(fd, record, h.recordSize, slotOffset(id - 1, h.recordSize) + 1) ==
           h.recordSize;
}

// The ids of the used slots in order, at most `capacity` of them, with a filter those whose
// record it accepts. The number of ids, or a negative code.
int32_t listRecords(int32_t handle, int32_t* ids, int32_t capacity, MC_DbFilter filter) {
    int32_t fd;
    Header h;
    if (int32_t r = headerOf(handle, fd, h); r < 0) {
        return r;
    }
    if (h.recordCount < 0 || h.nextId < 0) {
        osDepPrintf("MC_dbListRecords: wrong num record broken db?n");
        return -1;
    }
    if (capacity < h.recordCount) {
        osDepPrintf("MC_dbListRecords: buffer too small\n");
        return -18;
    }
    if (capacity <= 0 || !ids) {
        return -9;
    }
    uint32_t mark = scratchMark();
    uint8_t* record = nullptr;
    if (filter) {
        record = static_cast<uint8_t*>(memCheckAlloc(uint32_t(h.recordSize)));
        if (!record) {
            return -1;
        }
    }
    int32_t n = 0;
    int32_t result = 0;
    for (int32_t j = 0; j < h.nextId && n < capacity; j++) {
        int32_t flag = readFlag(fd, slotOffset(j, h.recordSize));
        if (flag == -4) {
            osDepPrintf("MC_dbListRecords: seek error\n");
            result = -1;
            break;
        }
        if (flag < 0) {
            osDepPrintf("MC_dbListRecords: read flag error\n");
            result = -1;
            break;
        }
        if (flag != 1) {
            continue;
        }
        if (filter) {
            if (!readRecord(fd, h, j + 1, record)) {
                result = -1;
                break;
            }
            if (filter(record) <= 0) {
                continue;
            }
        }
        ids[n++] = j + 1;
    }
    scratchRelease(mark);
    return result < 0 ? result : n;
}

int compareBytes(const uint8_t* a, const uint8_t* b, int32_t n) {
    return std::memcmp(a, b, size_t(n));
}

// Quicksort of ids[lo..hi] by their records, recursing into the smaller part only; 0, or -1
// when a record cannot be read.
int32_t sortRange(int32_t fd, const Header& h, int32_t* ids, int32_t lo, int32_t hi,
                  MC_DbCompare compare, uint8_t* pivot, uint8_t* current) {
    auto order = [&](const uint8_t* record) {
        return compare ? compare(record, pivot) : compareBytes(record, pivot, h.recordSize);
    };
    while (lo < hi) {
        if (!readRecord(fd, h, ids[lo + (hi - lo) / 2], pivot)) {
            osDepPrintf("MC_dbSortRecords: select error in quicksort \n");
            return -1;
        }
        int32_t i = hi, j = lo;
        while (i >= j) {
            while (j < hi) {
                if (!readRecord(fd, h, ids[j], current)) {
                    osDepPrintf("MC_dbSortRecords: select error in quicksort \n");
                    return -1;
                }
                if (order(current) >= 0) {
                    break;
                }
                j++;
            }
            while (lo < i) {
                if (!readRecord(fd, h, ids[i], current)) {
                    osDepPrintf("MC_dbSortRecords: select error in quicksort \n");
                    return -1;
                }
                if (order(current) <= 0) {
                    break;
                }
                i--;
            }
            if (i >= j) {
                int32_t t = ids[i];
                ids[i] = ids[j];
                ids[j] = t;
                i--;
                j++;
            }
        }
        // Both parts remain: the smaller one by recursion, the larger one by this loop.
        if (i - lo < hi - j) {
            if (lo < i && sortRange(fd, h, ids, lo, i, compare, pivot, current) < 0) {
                return -1;
            }
            lo = j;
        } else {
            if (j < hi && sortRange(fd, h, ids, j, hi, compare, pivot, current) < 0) {
                return -1;
            }
            hi = i;
        }
    }
    return 0;
}

std::string fileNameOf(const char* name) {
    return std::string(name) + ".db";
}

} // namespace

int32_t MC_dbOpenDataBase(const char* name, int32_t recordSize, int32_t create, int32_t area) {
    // The flag is a byte.
    const bool creating = (create & 0xFF) != 0;
    if (!name || (creating && recordSize < 1)) {
        osDepPrintf("MC_dbOpenDataBase: wrong parameter\n");
        return -9;
    }
    if (area < 1 || area > 3) {
        return -9;
    }
    std::string path = fileNameOf(name);
    int32_t probe = fileOpenInArea(path.c_str(), MH_FS_READ, area);
    const bool existed = probe >= 0;
    if (existed) {
        fileCloseDesc(probe);
    } else if (!creating) {
        osDepPrintf("MC_dbOpenDataBase: db file don't exist\n");
        return -12;
    }
    int32_t slot = fileOpenInAreaAs(path.c_str(), MH_FS_READ_WRITE, area, kResourceDatabase);
    if (slot < 0) {
        osDepPrintf("MC_dbOpenDataBase: db file open error\n");
        return -1;
    }
    int32_t fd = fileHandsetDesc(slot, kResourceDatabase);
    uint8_t header[kHeaderBytes] = {};
    if (creating && !existed) {
        std::memcpy(header, kMagic, sizeof kMagic);
        writeU32BE(header + kRecordSizeAt, uint32_t(recordSize));
        int32_t r = MH_fsWriteAt(fd, header, int32_t(kHeaderBytes), 0);
        if (r != int32_t(kHeaderBytes)) {
            osDepPrintf(r == -4 ? "MC_dbOpenDataBase: resetHeader error(seek)\n"
                                : "MC_dbOpenDataBase: resetHeader error(write)\n");
            fileCloseDescAs(slot, kResourceDatabase);
            return -1;
        }
    } else {
        int32_t r = MH_fsReadAt(fd, header, int32_t(kHeaderBytes), 0);
        const Header h = parseHeader(header + kRecordSizeAt);
        const char* problem = nullptr;
        if (r == -4) {
            problem = "MC_dbOpenDataBase: checkHeader error(seek)\n";
        } else if (r != int32_t(kHeaderBytes)) {
            problem = "MC_dbOpenDataBase: checkHeader error(read)\n";
        } else if (std::memcmp(header, kMagic, sizeof kMagic) != 0 || h.recordSize < 1 ||
                   h.nextId < 0 || h.freeCount < 0 || h.recordCount < 0 ||
                   MH_fsLength(fd) < slotOffset(h.nextId, h.recordSize)) {
            // The slots it counts lie in the file (every write of ours puts a slot there
            // before the header counts it): a header that counts more would make the next
            // insert grow the file to wherever the count points, and listings read that far.
            problem = "MC_dbOpenDataBase: checkHeader invalid header\n";
        }
        if (problem) {
            osDepPrintf("%s", problem);
            fileCloseDescAs(slot, kResourceDatabase);
            return -1;
        }
    }
    return slot + 1;
}

int32_t MC_dbCloseDataBase(int32_t db) {
    return db < 1 ? -2 : fileCloseDescAs(db - 1, kResourceDatabase);
}

int32_t MC_dbDeleteDataBase(const char* name, int32_t area) {
    if (!name || area < 1 || area > 3) {
        return -9;
    }
    switch (fileRemoveInArea(fileNameOf(name).c_str(), area)) {
    case 0: return 0;
    case -12:
    case -3: return -12;
    case -8: return -8;
    default: return -1;
    }
}

int32_t MC_dbInsertRecord(int32_t db, const void* data, int32_t length) {
    int32_t fd;
    Header h;
    if (int32_t r = recordArguments(db, data, length, fd, h); r < 0) {
        return r;
    }
    if (h.freeCount < 0 || h.recordCount < 0 || h.recordCount == INT32_MAX) {
        osDepPrintf("MC_dbInsertRecord: invalid header, broken db?\n");
        return -1;
    }
    int32_t slot;
    if (h.freeCount <= 0) {
        slot = h.nextId;
        if (slot < 0 || slot == INT32_MAX) {
            osDepPrintf("MC_dbInsertRecord: wrong next record broken db?\n");
            return -1;
        }
        h.nextId = slot + 1;
    } else {
        slot = findFreeSlot(fd, h);
        if (slot < 0) {
            osDepPrintf("MC_dbInsertRecord: no free record id broken db?\n");
            return -1;
        }
        h.freeCount -= 1;
    }
    const int64_t at = slotOffset(slot, h.recordSize);
    // The record first: until its flag is written, the slot is free (or past the last one).
    uint32_t mark = scratchMark();
    const void* bytes = data;
    if (length < h.recordSize) {
        void* padded = memCheckCalloc(uint32_t(h.recordSize));
        if (!padded) {
            return -1;
        }
        std::memcpy(padded, data, size_t(length));
        bytes = padded;
    }
    int32_t r = MH_fsWriteAt(fd, bytes, h.recordSize, at + 1);
    scratchRelease(mark);
    if (r != h.recordSize) {
        osDepPrintf(r == -4 ? "MC_dbInsertRecord: seek error\n"
                            : "MC_dbInsertRecord: write record error\n");
        return -1;
    }
    const uint8_t used = 1;
    if (MH_fsWriteAt(fd, &used, 1, at) != 1) {
        osDepPrintf("MC_dbInsertRecord: write flag error\n");
        return -1;
    }
    // The three counting words at once: the slot counts from here on.
    if (writeWords(fd, kNextIdAt, {h.nextId, h.freeCount, h.recordCount + 1}) < 0) {
        osDepPrintf("MC_dbInsertRecord: write header error\n");
        return -1;
    }
    return slot + 1;
}

int32_t MC_dbSelectRecord(int32_t db, int32_t id, void* buffer, int32_t size) {
    int32_t fd;
    Header h;
    if (int32_t r = headerOf(db, fd, h); r < 0) {
        return r;
    }
    if (size <= 0 || !buffer) {
        osDepPrintf("MC_dbSelectRecord: wrong parameter?\n");
        return -9;
    }
    if (size < h.recordSize) {
        return -18;
    }
    int64_t at = 0;
    if (int32_t r = usedSlotOf(fd, h, id, "MC_dbSelectRecord: seek error\n",
                               "MC_dbSelectRecord: read flag error\n", &at);
        r < 0) {
        return r;
    }
    // The record alone, whatever room the buffer has.
    if (MH_fsReadAt(fd, buffer, h.recordSize, at + 1) != h.recordSize) {
        osDepPrintf("MC_dbSelectRecord: read data error\n");
        return -1;
    }
    return 0;
}

int32_t MC_dbUpdateRecord(int32_t db, int32_t id, const void* data, int32_t length) {
    int32_t fd;
    Header h;
    if (int32_t r = recordArguments(db, data, length, fd, h); r < 0) {
        return r;
    }
    int64_t at = 0;
    if (int32_t r = usedSlotOf(fd, h, id, "MC_dbUpdateRecord: seek error\n",
                               "MC_dbUpdateRecord: read flag error\n", &at);
        r < 0) {
        return r;
    }
    // Over the start of the record: the rest of the old one stays.
    if (MH_fsWriteAt(fd, data, length, at + 1) != length) {
        osDepPrintf("MC_dbUpdateRecord: write record error\n");
        return -1;
    }
    return 0;
}

int32_t MC_dbDeleteRecord(int32_t db, int32_t id) {
    int32_t fd;
    Header h;
    if (int32_t r = headerOf(db, fd, h); r < 0) {
        return r;
    }
    int64_t at = 0;
    if (int32_t r = usedSlotOf(fd, h, id, "MC_dbDeleteRecord: seek error\n",
                               "MC_dbDeleteRecord: read flag error\n", &at);
        r < 0) {
        return r;
    }
    // Counts that cannot take the change leave the file as it is.
    if (h.freeCount < 0 || h.freeCount == INT32_MAX || h.recordCount <= 0) {
        osDepPrintf("MC_dbDeleteRecord: freenum, recordnum error broken db?n");
        return -1;
    }
    const uint8_t freed = 0;
    int32_t r = MH_fsWriteAt(fd, &freed, 1, at);
    if (r != 1) {
        osDepPrintf(r == -4 ? "MC_dbDeleteRecord: seek error...\n"
                            : "MC_dbDeleteRecord: write flag error...\n");
        return -1;
    }
    if (writeWords(fd, kFreeCountAt, {h.freeCount + 1, h.recordCount - 1}) < 0) {
        osDepPrintf("MC_dbDeleteRecord: write header error\n");
        return -1;
    }
    return 0;
}

int32_t MC_dbListRecordsUnfiltered(int32_t db, int32_t* ids, int32_t capacity) {
    return listRecords(db, ids, capacity, nullptr);
}

int32_t MC_dbSortRecords(int32_t db, int32_t* ids, int32_t capacity, MC_DbCompare compare,
                         MC_DbFilter filter) {
    int32_t n = listRecords(db, ids, capacity, filter);
    if (n < 0) {
        osDepPrintf("MC_dbSortRecords: listRecord error...\n");
        return n;
    }
    int32_t fd;
    Header h;
    if (int32_t r = headerOf(db, fd, h); r < 0) {
        return r;
    }
    if (n < 2) {
        return n;
    }
    uint32_t mark = scratchMark();
    auto* pivot = static_cast<uint8_t*>(memCheckAlloc(uint32_t(h.recordSize)));
    auto* current = pivot ? static_cast<uint8_t*>(memCheckAlloc(uint32_t(h.recordSize))) : nullptr;
    int32_t r = -1;
    if (!current) {
        osDepPrintf("MC_sortRecord : alloc error \n");
    } else {
        r = sortRange(fd, h, ids, 0, n - 1, compare, pivot, current);
    }
    scratchRelease(mark);
    return r < 0 ? -1 : n;
}

int32_t MC_dbGetDataBaseArea(const char* name) {
    if (!name || std::strlen(name) >= 256) {
        return -9;
    }
    std::string path = fileNameOf(name);
    for (int32_t area = 1; area <= 3; area++) {
        FileStatus st = {};
        if (fileStatInArea(path.c_str(), &st, area) == 0) {
            return area;
        }
    }
    return -12;
}

int32_t MC_dbGetNumberOfRecords(int32_t db) {
    int32_t fd = dbFile(db);
    Header h;
    if (fd < 0) {
        return fd;
    }
    return readHeader(fd, h) < 0 ? -1 : h.recordCount;
}

int32_t MC_dbGetRecordSize(int32_t db) {
    int32_t fd = dbFile(db);
    Header h;
    if (fd < 0) {
        return fd;
    }
    return readHeader(fd, h) < 0 ? -1 : h.recordSize;
}

int32_t MC_dbListDataBases(char* buffer, int32_t size) {
    if (!buffer || size <= 0) {
        return -9;
    }
    int32_t count = 0;
    int64_t written = 0;
    for (int32_t area = 1; area <= 3; area++) {
        std::vector<std::string> names;
        int32_t r = fileListNamesInArea("", area, names);
        if (r == -24) {
            continue; // an area the caller may not read has none of its databases
        }
        if (r < 0) {
            return -1;
        }
        for (const std::string& n : names) {
            if (n.size() <= 3 || n.compare(n.size() - 3, 3, ".db") != 0) {
                continue;
            }
            int64_t stem = int64_t(n.size()) - 3;
            if (written + stem >= int64_t(size) - 1) {
                return -18;
            }
            std::memcpy(buffer + written, n.data(), size_t(stem));
            buffer[written + stem] = '\0';
            written += stem + 1;
            count++;
        }
    }
    return count;
}
