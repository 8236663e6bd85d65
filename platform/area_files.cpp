/*
 * Turns the names and descriptors a program uses into handset file calls and hands back the
 * handset layer's codes or its own. Calls that take a name go through resolveName, which yields a
 * root and a relative name for the MH_fs...In functions. Opening stores the handset descriptor in
 * a resource slot and returns the slot's index, so later calls on that index look the slot up
 * again before touching the file. Directory listings kept between calls sit in a separate table
 * indexed by program, which has to be cleared when a program ends and at boot.
 */
#include "platform/area_files.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "handset/services/ksc5601.h"
#include "vm/osdep.h"
#include "vm/program.h"

namespace {

// Access each operation needs of its area.
constexpr int32_t kRead = 1;
constexpr int32_t kWrite = 2;
constexpr int32_t kReadWrite = 3;

// A name resolved against the current program's area.
struct AreaName {
    std::string root; // the area's root, a handset directory path (UTF-8)
    std::string name; // the name below it (UTF-8), '/' separated
    // The length limit is measured on this text too, so it is set before any conversion to UTF-8.
    std::string full; // root and name as the program gave them (KS C 5601), for logs
    bool refused = false;
};

// 0 with the name resolved; -24 when the area is refused, -11 when the full path is too long.
// A name that cannot reach the host is marked refused (0 all the same: its code is the
// operation's).
int32_t resolveName(const char* name, int32_t area, int32_t access, AreaName& out) {
    const char* root = nullptr;
    if (!MV_programGetRoot(area, access, &root) || !root) {
        return -24;
    }
    std::string given = name ? name : "";
    std::replace(given.begin(), given.end(), '\\', '/');
    // A name made only of slashes becomes empty here, since find_first_not_of then gives npos and
    // the whole text is erased; an empty name stands for the root itself.
    given.erase(0, given.find_first_not_of('/'));
    out.full = std::string(root) + given;
    // The root counts towards the limit: below the 7 bytes of "/W/sys/" a name of 31 bytes passes
    // (38) and one of 32 gives -11.
    if (out.full.size() > size_t(kAreaPathLimit)) {
        return -11;
    }
    // The tests stop at the first failure, so root and name may be left empty when refused is set;
    // callers test refused before using either.
    out.refused = !name || !kscNameToUtf8(root, out.root) || !kscNameToUtf8(given, out.name);
    return 0;
}

// A write below the area: the refusal or the handset layer's answer.
int32_t writeInArea(const char* name, int32_t area, int32_t (*op)(const char*, const char*)) {
    AreaName n;
    int32_t r = resolveName(name, area, kWrite, n);
    if (r < 0) {
        return r;
    }
    return n.refused ? -8 : op(n.root.c_str(), n.name.c_str());
}

std::array<ProgramListing, kProgramSlots> listings;

} // namespace

int32_t fileOpenInArea(const char* name, int32_t mode, int32_t area) {
    return fileOpenInAreaAs(name, mode, area, kResourceFile);
}

int32_t fileOpenInAreaAs(const char* name, int32_t mode, int32_t area, int32_t kind) {
    int32_t access;
    switch (mode) {
    case MH_FS_READ: access = kRead; break;
    case MH_FS_APPEND:
    case MH_FS_TRUNCATE: access = kWrite; break;
    case MH_FS_READ_WRITE: access = kReadWrite; break;
    default: return -9;
    }
    const char* root = nullptr;
    // Checked ahead of the slot, so a program without the right gets -24 even when it has no slot
    // free.
    if (!MV_programGetRoot(area, access, &root)) {
        return -24;
    }
    // Taken before the file is opened: with no slot left, the call ends before a truncating open
    // could empty the file.
    ResourceSlot* slot = MV_programResourceAlloc(kind);
    if (!slot) {
        return -1;
    }
    AreaName n;
    int32_t r = resolveName(name, area, access, n);
    if (r == 0) {
        r = n.refused ? -1 : MH_fsOpenIn(n.root.c_str(), n.name.c_str(), mode);
    }
    if (r < 0) {
        MV_programResourceRelease(slot);
        return r;
    }
    slot->handle = r;
    return slot->index;
}

int32_t fileHandsetDesc(int32_t fd, int32_t kind) {
    ResourceSlot* slot = MV_programResourceGet(fd, kind);
    return slot ? slot->handle : -2;
}

int32_t fileReadDesc(int32_t fd, void* buffer, int32_t n) {
    int32_t host = fileHandsetDesc(fd, kResourceFile);
    return host < 0 ? host : MH_fsRead(host, buffer, n);
}

int32_t fileWriteDesc(int32_t fd, const void* buffer, int32_t n) {
    int32_t host = fileHandsetDesc(fd, kResourceFile);
    return host < 0 ? host : MH_fsWrite(host, buffer, n);
}

int32_t fileCloseDesc(int32_t fd) {
    return fileCloseDescAs(fd, kResourceFile);
}

int32_t fileCloseDescAs(int32_t fd, int32_t kind) {
    ResourceSlot* slot = MV_programResourceGet(fd, kind);
    if (!slot) {
        return -2;
    }
    // The slot goes even when the host refuses: kept, it would later close another file.
    int32_t r = MH_fsClose(slot->handle);
    MV_programResourceRelease(slot);
    return r;
}

int32_t fileSeekDesc(int32_t fd, int32_t position, int32_t whence) {
    // The arguments are judged before the descriptor, so a bad whence gives -9 even for a
    // descriptor the program does not hold.
    switch (whence) {
    case 0:
        if (position < 0) {
            return -4;
        }
        break;
    case 1: break;
    case 2:
        if (position > 0) {
            return -9;
        }
        break;
    default: return -9;
    }
    int32_t host = fileHandsetDesc(fd, kResourceFile);
    return host < 0 ? host : MH_fsSeek(host, position, whence);
}

int32_t fileSizeDesc(int32_t fd) {
    int32_t host = fileHandsetDesc(fd, kResourceFile);
    return host < 0 ? host : MH_fsSize(host);
}

int32_t fileStatInArea(const char* name, FileStatus* status, int32_t area) {
    AreaName n;
    int32_t r = resolveName(name, area, kRead, n);
    if (r < 0) {
        return r;
    }
    if (!status) {
        return -9;
    }
    // The handset layer only ever sets the flag.
    status->isDirectory = 0;
    return n.refused ? -12 : MH_fsStatIn(n.root.c_str(), n.name.c_str(), status);
}

int32_t fileRemoveInArea(const char* name, int32_t area) {
    return writeInArea(name, area, MH_fsRemoveIn);
}

int32_t fileRenameInArea(const char* oldName, const char* newName, int32_t area) {
    AreaName from, to;
    int32_t r = resolveName(oldName, area, kWrite, from);
    if (r == 0) {
        r = resolveName(newName, area, kWrite, to);
    }
    if (r < 0) {
        return r;
    }
    // Tested only once both names have resolved, so -24 or -11 for the new name wins over -8 for
    // the old one. Both share one area, hence the single root passed on.
    if (from.refused || to.refused) {
        return -8;
    }
    return MH_fsRenameIn(from.root.c_str(), from.name.c_str(), to.name.c_str());
}

int32_t fileMakeDirInArea(const char* name, int32_t area) {
    return writeInArea(name, area, MH_fsMkdirIn);
}

int32_t fileRemoveDirInArea(const char* name, int32_t area) {
    return writeInArea(name, area, MH_fsRmdirIn);
}

int32_t fileListNamesInArea(const char* name, int32_t area, std::vector<std::string>& names) {
    names.clear();
    AreaName n;
    int32_t r = resolveName(name, area, kRead, n);
    if (r < 0) {
        return r;
    }
    osDepPrintf("opendir %s\n", n.full.c_str());
    std::vector<std::string> host;
    if (n.refused || MH_fsListIn(n.root.c_str(), n.name.c_str(), host) != 0) {
        return -1;
    }
    for (const std::string& h : host) {
        std::string ksc;
        if (utf8NameToKsc(h, ksc)) {
            names.push_back(std::move(ksc));
        }
    }
    return 0;
}

// Names "a" and "bc" need 2 + 3 + 1 = 6 bytes. With size 5, "a" is copied, then 2 + 2 + 2 exceeds
// 5 and the answer is -18, leaving a partial list without its end mark. An empty directory still
// needs one byte.
int32_t fileListDirInArea(const char* name, char* buffer, int32_t size, int32_t area) {
    std::vector<std::string> names;
    int32_t r = fileListNamesInArea(name, area, names);
    if (r < 0) {
        return r;
    }
    if (!buffer && size > 0) {
        return -9;
    }
    int64_t used = 0;
    for (const std::string& n : names) {
        // The name, its NUL, and the empty name that ends the list.
        if (used + int64_t(n.size()) + 2 > size) {
            return -18;
        }
        std::memcpy(buffer + used, n.c_str(), n.size() + 1);
        used += int64_t(n.size()) + 1;
    }
    if (used + 1 > size) {
        return -18;
    }
    buffer[used] = '\0';
    return 0;
}

ProgramListing& fileProgramListing(int programIndex) {
    // An index out of range is pulled to the nearest slot, so -1 yields program 0's listing;
    // fileFreeProgram ignores such an index instead.
    return listings[size_t(std::clamp(programIndex, 0, kProgramSlots - 1))];
}

void fileFreeProgram(int programIndex) {
    if (programIndex >= 0 && programIndex < kProgramSlots) {
        listings[size_t(programIndex)] = ProgramListing{};
    }
}

void fileForgetPrograms() {
    for (ProgramListing& l : listings) {
        l = ProgramListing{};
    }
}
