/*
 * Reads members of ZIP-format archives through the handset file layer and hands them to Java
 * arrays, C++ buffers or a program's numbered handles. An archive is opened for one operation and
 * closed when that operation's OpenArchive goes out of scope, so no descriptor outlives a call.
 * The only state kept between calls is the table of handles per program, which holds names rather
 * than open files. The two natives at the end pop Java strings, turn them into bounded C strings,
 * and map the result codes to an array, null or an exception.
 */
#include "vm/jar_resource.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "handset/services/fs.h"
#include "vm/class_table.h"
#include "vm/exception.h"
#include "vm/heap.h"
#include "vm/java_string.h"
#include "vm/nativestack.h"
#include "vm/osdep.h"
#include "vm/zip.h"

namespace {

constexpr int kPrograms = 4;
// A handle holds program index + 1 above these 20 bits and table slot + 1 within them, so no
// handle is 0. The limit of 4096 slots per program fits easily in the low part.
constexpr int32_t kHandleSlotBits = 20;
constexpr int32_t kMaxHandlesPerProgram = 1 << 12;

void reportOpenFail(const char* reporter, const char* path) {
    osDepPrintf("[%s] open fail %s\n", reporter, path ? path : "(null)");
}

// An archive opened through the file layer, closed when it goes.
class OpenArchive {
public:
    explicit OpenArchive(const char* path, const char* reporter = "JarFile_getResource")
        : fd_(path ? MH_fsOpen(path, MH_FS_READ) : -1) {
        if (fd_ < 0) {
            reportOpenFail(reporter, path);
            return;
        }
        // A descriptor that opened but whose ZIP directory cannot be read leaves fileOpen() true
        // and opened_ false. Callers use the difference to tell a missing archive (0) from an
        // unreadable one (-1).
        zip_ = ZipArchive::overFile(fd_);
        opened_ = zip_.open() == ZipError::None;
    }
    ~OpenArchive() {
        if (fd_ >= 0) MH_fsClose(fd_);
    }
    // A copy would close the same descriptor a second time.
    OpenArchive(const OpenArchive&) = delete;
    OpenArchive& operator=(const OpenArchive&) = delete;

    bool fileOpen() const { return fd_ >= 0; }
    int32_t fd() const { return fd_; }

    // Finds a member of size above 0 by its exact name.
    bool find(std::string_view name, ZipMember* member) const {
        if (!opened_) return false;
        bool found = false;
        // The callback answers true to go on and false at the match, so with duplicate names the
        // first entry of nonzero size wins.
        ZipError error = zip_.forEachEntry([&](std::string_view entry, const ZipMember& m) {
            if (m.uncompressedSize == 0 || entry != name) return true;
            *member = m;
            found = true;
            return false;
        });
        return error == ZipError::None && found;
    }

    // The caller's buffer must hold member.uncompressedSize bytes, since that is the capacity
    // passed on.
    bool read(const ZipMember& member, std::string_view name, uint8_t* out) const {
        return zip_.read(member, name, out, member.uncompressedSize) == ZipError::None;
    }
    const ZipArchive& zip() const { return zip_; }

private:
    int32_t fd_;
    ZipArchive zip_ = ZipArchive::overMemory(nullptr, 0);
    bool opened_ = false;
};

// Only the two names are kept; each read opens the archive and looks the member up again, so the
// size may differ from the one reported when the handle was made.
struct ResourceHandle {
    std::string archivePath;
    std::string name;
};
std::array<std::vector<ResourceHandle>, kPrograms> resourceHandles;

bool validProgram(int programIndex) {
    return programIndex >= 0 && programIndex < kPrograms;
}

// Java text as bytes into buffer, cut to fit; false when it had to be cut (the cut text
// could name another archive or member).
bool javaText(Ref s, char* buffer, uint32_t size) {
    rvk_stringToCString(s, buffer, size);
    // The count must stay below the size to leave room for the terminator: with a 40-byte buffer,
    // 39 passes and 40 does not.
    return fieldWord(s, kStringCountOffset) < size;
}

// The member in a new byte array, or in a new system byte array of program systemOwner: 1,
// 0 when the archive cannot be opened, -1 when the member is missing or unreadable, -2 when
// memory runs out.
int32_t readIntoArray(const char* archivePath, const char* name, bool system, int systemOwner,
                      Ref* array, int32_t* size) {
    OpenArchive archive(archivePath);
    if (!archive.fileOpen()) return 0;
    ZipMember member;
    if (!name || !archive.find(name, &member)) return -1;
    // Java array lengths are signed 32-bit, so a larger member is answered like an allocation that
    // failed.
    if (member.uncompressedSize > INT32_MAX) return -2;
    int32_t length = int32_t(member.uncompressedSize);
    Ref bytes = system ? rvk_allocSysBytes(uint32_t(length), systemOwner)
                       : rvk_newArray(primitiveArrayClasses[8], length);
    if (!bytes) return -2;
    // Reading allocates nothing, so the elements stay put.
    if (!archive.read(member, name, arrayElements<uint8_t>(bytes))) {
        // The collector keeps a system array until it is released, so it has to be given back
        // here; an ordinary array is simply left to the collector.
        if (system) rvk_releaseSysObject(bytes);
        return -1;
    }
    *array = bytes;
    *size = length;
    return 1;
}

} // namespace

int32_t jarGetResourceToBuffer(const char* archivePath, const char* name, uint32_t maxBytes,
                               const char* (*check)(const uint8_t* head, size_t size),
                               std::vector<uint8_t>* bytes, std::string* problem) {
    OpenArchive archive(archivePath, "client.dll");
    ZipMember member;
    // An archive that cannot be opened or has no readable directory also ends here with 0, and
    // *problem is left untouched.
    if (!name || !archive.find(name, &member)) return 0;
    if (member.uncompressedSize > maxBytes) {
        *problem = std::to_string(member.uncompressedSize) + " bytes, more than the " +
                   std::to_string(maxBytes) + " a library may have";
        return -1;
    }
    uint8_t head[64];
    ZipError error = archive.zip().readPrefix(member, name, head, sizeof head);
    if (error != ZipError::None) {
        *problem = zipErrorText(error);
        return -1;
    }
    // A member shorter than the head buffer is checked on its own length: 10 bytes give a count of
    // 10, not 64.
    if (const char* why = check(head, std::min<size_t>(sizeof head, member.uncompressedSize))) {
        *problem = why;
        return -1;
    }
    try {
        // The buffer grows only after the size limit and the check on the first bytes have passed,
        // so a refused member costs no more than the 64-byte head.
        bytes->resize(member.uncompressedSize);
    } catch (const std::bad_alloc&) {
        *problem = "no memory for it";
        return -1;
    }
    error = archive.zip().read(member, name, bytes->data(), bytes->size());
    if (error != ZipError::None) {
        *problem = zipErrorText(error);
        bytes->clear();
        return -1;
    }
    return 1;
}

int32_t listJarEntries(int32_t fd, Ref* names) {
    ZipArchive zip = ZipArchive::overFile(fd);
    if (zip.open() != ZipError::None) return -1;
    // The names are gathered in C++ memory first, because the Java array needs its length before
    // the first string is made.
    std::vector<std::string> found;
    ZipError error = zip.forEachEntry([&](std::string_view name, const ZipMember& m) {
        if (m.uncompressedSize > 0) found.emplace_back(name);
        return true;
    });
    if (error == ZipError::NoMemory) {
        osDepPrintf("Out Of Memory at JarFile_getJarList\n");
        return -2;
    }
    if (error != ZipError::None) return -1;
    if (found.empty()) return 0;
    // The collector finds the array on this stack while the names are allocated.
    volatile Ref array = rvk_newArray(vmClassStringArray, int32_t(found.size()));
    // Each rvk_newString may run the collector, so array is read afresh from its volatile slot on
    // every use. A string that cannot be made sets it to 0, which ends the loop and leads to the
    // -2 below.
    for (size_t i = 0; array && i < found.size(); i++) {
        Ref s = rvk_newString(found[i].data(), int32_t(found[i].size()));
        if (!s)
            array = 0;
        else
            arrayElements<Ref>(array)[i] = s;
    }
    if (!array) {
        osDepPrintf("Out Of Memory at JarFile_getJarList\n");
        return -2;
    }
    *names = array;
    return 0;
}

int32_t jarGetResource(const char* archivePath, const char* name, Ref* array, int32_t* size) {
    return readIntoArray(archivePath, name, false, 0, array, size);
}

int32_t jarGetResourceArray(const char* archivePath, const char* name, int programIndex, Ref* array,
                            int32_t* size) {
    return readIntoArray(archivePath, name, true, programIndex, array, size);
}

int32_t jarOpenResource(int programIndex, const char* archivePath, const char* name,
                        int32_t* size) {
    if (!validProgram(programIndex) || !archivePath || !name) return -12;
    OpenArchive archive(archivePath);
    ZipMember member;
    if (!archive.find(name, &member) || member.uncompressedSize > INT32_MAX) return -12;
    std::vector<ResourceHandle>& table = resourceHandles[size_t(programIndex)];
    size_t slot = 0;
    // Slots are never freed one by one, so an index found here stays good until the whole table is
    // emptied.
    while (slot < table.size() &&
           (table[slot].archivePath != archivePath || table[slot].name != name))
        ++slot;
    if (slot == table.size()) {
        // The limit stops new members only; one already in the table still gets its handle.
        if (table.size() >= size_t(kMaxHandlesPerProgram)) return -12;
        table.push_back({archivePath, name});
    }
    *size = int32_t(member.uncompressedSize);
    // For program 0 and the first slot this is (1 << 20) | 1 = 1048577; for program 1 it is
    // 2097153.
    return (int32_t(programIndex + 1) << kHandleSlotBits) | int32_t(slot + 1);
}

int32_t jarReadResource(int programIndex, int32_t handle, Ref array, int32_t capacity) {
    if (!validProgram(programIndex) || handle <= 0 ||
        (handle >> kHandleSlotBits) != programIndex + 1)
        return -1;
    const std::vector<ResourceHandle>& table = resourceHandles[size_t(programIndex)];
    // A handle whose low 20 bits are 0 wraps round to the largest size_t, which the bounds check
    // on the next line rejects.
    size_t slot = size_t(handle & ((1 << kHandleSlotBits) - 1)) - 1;
    if (slot >= table.size()) return -1;
    const ResourceHandle& resource = table[slot];
    OpenArchive archive(resource.archivePath.c_str());
    ZipMember member;
    if (!archive.find(resource.name, &member)) return -1;
    // The negative test comes first because the cast would turn -1 into a huge capacity.
    if (capacity < 0 || uint32_t(capacity) < member.uncompressedSize) return -18;
    // The array comes from a Clet: a byte array that lies in the arena and holds capacity.
    if (!arenaRefValid(array, kArrayHeaderBytes)) return -1;
    // The header may be read only now that the reference is known to cover it. The array's length
    // is then used to test that all its elements lie in the arena too.
    uint32_t header = headerOf(array);
    if (headerKind(header) != KIND_PRIMITIVE_ARRAY ||
        headerClassIndex(header) != primitiveArrayClasses[8]->index ||
        arrayLength(array) < uint32_t(capacity) ||
        !arenaRefValid(array, kArrayHeaderBytes + arrayLength(array)))
        return -1;
    return archive.read(member, resource.name, arrayElements<uint8_t>(array)) ? 0 : -1;
}

void jarResourceFreeProgram(int programIndex) {
    if (validProgram(programIndex)) {
        resourceHandles[size_t(programIndex)].clear();
        // clear() alone keeps the vector's storage; this asks for it to be given back.
        resourceHandles[size_t(programIndex)].shrink_to_fit();
    }
}

extern "C" void JarFile_getResource() {
    // Arguments come off the stack last first: the member name, then the archive path.
    Ref name = nativePop();
    Ref path = nativePop();
    if (!name || !path) {
        rvk_throw(preallocatedExceptions[PRE_NULL_POINTER]);
        return;
    }
    char archivePath[40], member[256];
    Ref array = 0;
    int32_t size = 0;
    int32_t result = 0;
    // Text that does not fit leaves result at 0, so null is pushed; only an overlong archive path
    // is reported on the console.
    if (!javaText(path, archivePath, sizeof archivePath)) {
        reportOpenFail("JarFile_getResource", archivePath);
    } else if (javaText(name, member, sizeof member)) {
        result = jarGetResource(archivePath, member, &array, &size);
    }
    if (result == -2) {
        rvk_throw(preallocatedExceptions[PRE_OUT_OF_MEMORY]);
        return;
    }
    nativePush(result == 1 ? array : 0);
}

extern "C" void JarFile_getJarList() {
    Ref path = nativePop();
    if (!path) {
        rvk_throw(preallocatedExceptions[PRE_NULL_POINTER]);
        return;
    }
    char archivePath[60];
    if (!javaText(path, archivePath, sizeof archivePath)) {
        reportOpenFail("JarFile_getJarList", archivePath);
        nativePush(0);
        return;
    }
    OpenArchive archive(archivePath, "JarFile_getJarList");
    // Stays 0 when the archive cannot be opened, has no readable directory or lists no members, so
    // Java gets null in all three cases.
    Ref names = 0;
    if (archive.fileOpen() && listJarEntries(archive.fd(), &names) == -2) {
        rvk_throw(preallocatedExceptions[PRE_OUT_OF_MEMORY]);
        return;
    }
    nativePush(names);
}
