/*
 * Finds the native library client.dll in a program's archive, checks it, loads it through a
 * short-lived private copy and resolves native methods to its exported symbols. Loading goes from
 * the archive's bytes through the ELF checks to a module kept in the ProgramRecord; binding later
 * starts from a method, finds the program that declares it and searches the modules in a fixed
 * order. Each successful binding is noted in a shared list, so that unloading a module can clear
 * the method pointers that lead into it. That clearing has to come before the module is freed, and
 * methods about to disappear must be taken off the list first.
 */
#include "vm/applet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "handset/services/console.h"
#include "port/hostlib.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/hashset.h"
#include "vm/jar_resource.h"
#include "vm/native.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/thread.h"
#include "vm/variant.h"
#include "vm/vm_hooks.h"

// Goes up with every library that reaches the private copy step, even if loading then fails, so
// file names differ between loads until appletReset starts again from 0.
int appletLibrarySerial = 0;

namespace {

using SetNEnvFn = void (*)(NEnv* env, ClassSlot** primitiveArrayClasses);

// Searched before any program's own library. appletReset leaves it set, so it serves the programs
// started afterwards too.
void* developerModule = nullptr;

// Natives bound to a library, so that freeing the library unbinds them.
struct Binding {
    MethodRecord* method;
    void* module;
};
// The method pointers are borrowed. unbindModule and appletReset write through them, so an entry
// must not outlive its MethodRecord; appletForgetMethods removes those in time.
std::vector<Binding> bindings;

constexpr const char* kNotForThisHost = "Clets for Handemu are x86-64 ELF shared objects";

// Builds the value from single bytes, low byte first, so p needs no alignment and the host's byte
// order does not matter: 0x3E 0x00 gives 62.
uint16_t readU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

// "%s_%d.dll" of the archive path and the serial, the path's last '.' made a '_', then only
// the last component: /W/pri/game.jar with serial 0 gives game_jar_0.dll.
std::string libraryFileName(const char* archivePath, int serial) {
    std::string name = std::string(archivePath) + "_" + std::to_string(serial) + ".dll";
    // Scans only the archive path, so the dot of the appended ".dll" is not touched. The scan
    // stops at index 1, which leaves a dot in first position alone. If the only dot is in a
    // directory name, the change disappears with the cut below.
    for (size_t i = std::strlen(archivePath); i-- > 1;) {
        if (archivePath[i] == '.') {
            name[i] = '_';
            break;
        }
    }
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) {
        slash = name.rfind('\\');
    }
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

const char* temporaryDirectory() {
    const char* dir = std::getenv("TMPDIR");
    // An unset, empty or more than 256 characters long TMPDIR falls back to /tmp.
    return dir && *dir && std::strlen(dir) <= 256 ? dir : "/tmp";
}

bool writeAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // A write of 0 bytes counts as failure, or the loop could spin without progress. errno is
        // left for the caller to report.
        if (n <= 0) {
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

uint32_t readU32(const uint8_t* p) {
    return uint32_t(readU16(p)) | uint32_t(readU16(p + 2)) << 16;
}
uint64_t readU64(const uint8_t* p) {
    return uint64_t(readU32(p)) | uint64_t(readU32(p + 4)) << 32;
}

constexpr size_t kElfHeaderBytes = 64;
constexpr size_t kProgramHeaderBytes = 56;

// What keeps an ELF file of fileSize bytes, whose program header table is `table`, from
// being mapped whole: the loader would touch pages past the end of a cut file.
const char* segmentProblem(const uint8_t* header, const uint8_t* table, uint64_t fileSize) {
    uint64_t phoff = readU64(header + 32);
    uint16_t phentsize = readU16(header + 54), phnum = readU16(header + 56);
    if (phnum == 0 || phentsize != kProgramHeaderBytes) {
        return "an ELF file without a usable program header table";
    }
    // Compares by subtraction, because phoff plus the table size could wrap around 64 bits. With a
    // file of 1000 bytes, phoff 900 and two headers, 112 bytes are needed but only 100 remain, so
    // the file is refused. The first test keeps the subtraction from going below zero.
    if (phoff > fileSize || uint64_t(phnum) * phentsize > fileSize - phoff) {
        return "a cut ELF file: its program headers lie past its end";
    }
    for (uint16_t i = 0; i < phnum; i++) {
        const uint8_t* ph = table + size_t(i) * kProgramHeaderBytes;
        // The segment's offset and its size in the file. Its size in memory is not looked at,
        // since that may rightly exceed the file size for zero-filled data.
        uint64_t offset = readU64(ph + 8), fileBytes = readU64(ph + 32);
        if (offset > fileSize || fileBytes > fileSize - offset) {
            return "a cut ELF file: a segment lies past its end";
        }
    }
    return nullptr;
}

// Writes the library into a fresh private directory, loads it from there and removes both:
// no other user can plant or swap the file, and nothing is left behind.
void* loadPrivateCopy(const uint8_t* bytes, size_t size, const std::string& fileName,
                      const char* archivePath) {
    std::string dir = std::string(temporaryDirectory()) + "/handemu-XXXXXX";
    // mkdtemp replaces the X's in place, which is why it gets the string's own buffer, and creates
    // the directory with access for its owner only.
    if (!mkdtemp(dir.data())) {
        osDepPrintf("client.dll: cannot make a directory in %s: %s\n", temporaryDirectory(),
                    std::strerror(errno));
        return nullptr;
    }
    std::string path = dir + "/" + fileName;
    void* module = nullptr;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
    if (fd < 0) {
        osDepPrintf("client.dll: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    } else {
        bool written = writeAll(fd, bytes, size);
        // Saved before close can overwrite it. A failing close counts as a write error only if the
        // writes succeeded, so the first error is the one reported.
        int error = errno;
        if (close(fd) != 0 && written) {
            written = false;
            error = errno;
        }
        if (!written) {
            osDepPrintf("client.dll: cannot write %s: %s\n", path.c_str(), std::strerror(error));
        } else if (!(module = hostLoadLibrary(path.c_str()))) {
            osDepPrintf("Can Not Load DLL! client.dll of %s\n%s\n", archivePath,
                        hostLibraryError());
        }
        // The load has to be over by now; the mapped library keeps its contents after the name is
        // gone. This also runs after a failed write, since rmdir removes only an empty directory.
        unlink(path.c_str());
    }
    rmdir(dir.c_str());
    return module;
}

// Hands a library its tables; false when it has no __setnEnv. The older build asks for none:
// its libraries get the table with every call.
bool bindLibrary(void* module) {
    if (!buildVariant().askSetnEnv) return true;
    auto setnEnv = reinterpret_cast<SetNEnvFn>(hostGetProcAddress(module, "__setnEnv"));
    if (!setnEnv) {
        osDepPrintf("Error! DLL format Error... __setnEnv!\n");
        return false;
    }
    setnEnv(vmHooks.appletTable, primitiveArrayClasses);
    return true;
}

void* moduleOf(const ProgramRecord* p) {
    // The flag decides, not the pointer: appletLoadProgramLibrary clears only the flag at its
    // start, so appletModule may be stale while the flag is 0.
    return p->hasAppletLibrary ? p->appletModule : nullptr;
}

void* lookIn(void* module, const char* name, void** from) {
    // A null module simply counts as a miss. *from is written only on a hit, so a series of
    // lookups can share it.
    void* symbol = module ? hostGetProcAddress(module, name) : nullptr;
    if (symbol) {
        *from = module;
    }
    return symbol;
}

// The program whose classes hold the method's class; its current one for an image class.
ProgramRecord* declaringProgram(const MethodRecord* m) {
    // The class found by name must be the very same record as the method's, so a class of equal
    // name in another program does not match.
    for (int i = 0; i < programCount; i++) {
        ProgramRecord* p = &vmPrograms[i];
        if (p->classArea && p->classTable &&
            hashSetFind(p->classTable, m->cls->info->name) == m->cls) {
            return p;
        }
    }
    return vmCurrentThread ? vmCurrentThread->program : nullptr;
}

void unbindModule(void* module) {
    // Clears the method's pointer and drops its entry in one pass, so the MethodRecord must still
    // be alive here.
    std::erase_if(bindings, [module](const Binding& b) {
        if (b.module != module) {
            return false;
        }
        b.method->appletNative = nullptr;
        return true;
    });
}

} // namespace

// Judges by the first 20 bytes alone, so it can run on the start of a file as well as on a whole
// image. Each test checks the size before it reads, and the Windows test comes first to give that
// common case its own message. Null means no problem was found.
const char* appletLibraryProblem(const uint8_t* bytes, size_t size) {
    if (size >= 2 && bytes[0] == 'M' && bytes[1] == 'Z') {
        return "a Windows library (PE); Clets for Handemu are x86-64 ELF shared objects";
    }
    if (size < 4 || std::memcmp(bytes,
                                "\x7f"
                                "ELF",
                                4) != 0) {
        return "not an ELF file; Clets for Handemu are x86-64 ELF shared objects";
    }
    // The last field read below takes bytes 18 and 19, hence at least 20 bytes. Bytes 4 and 5 are
    // the ELF class and byte order: 2 is 64-bit, 1 is little-endian.
    if (size < 20 || bytes[4] != 2 || bytes[5] != 1) {
        return "not a 64-bit little-endian ELF file; Clets for Handemu are x86-64 ELF shared "
               "objects";
    }
    if (readU16(bytes + 16) != 3) {
        return "an ELF file that is no shared object; Clets for Handemu are x86-64 ELF shared "
               "objects";
    }
    if (readU16(bytes + 18) != 62) {
        return "an ELF shared object for another processor; Clets for Handemu are x86-64 ELF "
               "shared objects";
    }
    return nullptr;
}

const char* appletLibraryImageProblem(const uint8_t* bytes, size_t size) {
    if (const char* problem = appletLibraryProblem(bytes, size)) {
        return problem;
    }
    if (size < kElfHeaderBytes) {
        return "a cut ELF file";
    }
    uint64_t phoff = readU64(bytes + 32);
    // With phoff at or past the end, the start of the image is passed just to keep the pointer
    // valid. segmentProblem refuses such a file before reading the table: even at phoff equal to
    // size, one 56-byte header does not fit into 0 bytes.
    return segmentProblem(bytes, phoff < size ? bytes + phoff : bytes, size);
}

const char* appletLibraryFileProblem(const char* path) {
    // O_NONBLOCK keeps a FIFO from stalling the open; the regular-file test below then refuses it.
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return nullptr; // the loader says why
    }
    struct stat st;
    std::vector<uint8_t> head(kElfHeaderBytes);
    const char* problem = nullptr;
    ssize_t n = -1;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        problem = "not a file";
    } else if ((n = pread(fd, head.data(), head.size(), 0)) < 0) {
        problem = nullptr;
    } else if (!(problem = appletLibraryProblem(head.data(), size_t(n)))) {
        // A file of 20 to 63 bytes can pass the identification above, yet the fields read next lie
        // as far in as byte 57.
        if (size_t(n) < kElfHeaderBytes) {
            problem = "a cut ELF file";
        } else {
            uint64_t phoff = readU64(head.data() + 32);
            // The count has 16 bits, so the table takes at most 65535 * 56 = 3669960 bytes. A
            // count of 0 reads nothing and is refused by segmentProblem.
            size_t table = size_t(readU16(head.data() + 56)) * kProgramHeaderBytes;
            std::vector<uint8_t> headers(table);
            if (phoff > uint64_t(st.st_size) || table > uint64_t(st.st_size) - phoff ||
                pread(fd, headers.data(), table, off_t(phoff)) != ssize_t(table)) {
                problem = "a cut ELF file: its program headers lie past its end";
            } else {
                problem = segmentProblem(head.data(), headers.data(), uint64_t(st.st_size));
            }
        }
    }
    close(fd);
    return problem;
}

// Unlike a program's own library, one that lacks a required __setnEnv leads to emulatorExit here
// instead of an error return.
void MV_bindDeveloperDll(void* module) {
    if (!bindLibrary(module)) {
        emulatorExit(1);
    }
    developerModule = module;
}

// Returns 0 both when the archive has no client.dll and when the library was loaded;
// hasAppletLibrary tells the two apart. Every failure gives -9 with the flag still 0.
int appletLoadProgramLibrary(ProgramRecord* p, const char* archivePath) {
    p->hasAppletLibrary = 0;
    std::vector<uint8_t> bytes;
    std::string problem;
    int32_t found = jarGetResourceToBuffer(archivePath, "client.dll", kMaxAppletLibraryBytes,
                                           appletLibraryProblem, &bytes, &problem);
    if (found == 0) {
        return 0;
    }
    // A program whose natives cannot be had does not start.
    if (found < 0) {
        osDepPrintf("Can Not Load DLL! client.dll of %s: %s\n", archivePath, problem.c_str());
        return -9;
    }
    // The check passed to the archive reader covers only the identification bytes. This one needs
    // the complete image, because it compares each segment's extent with the size.
    if (const char* why = appletLibraryImageProblem(bytes.data(), bytes.size())) {
        osDepPrintf("Can Not Load DLL! client.dll of %s: %s\n", archivePath, why);
        return -9;
    }
    std::string fileName = libraryFileName(archivePath, appletLibrarySerial++);
    void* module = loadPrivateCopy(bytes.data(), bytes.size(), fileName, archivePath);
    if (!module) {
        return -9;
    }
    if (!bindLibrary(module)) {
        // The module is not in the ProgramRecord yet, so no later unload would free it.
        hostFreeLibrary(module);
        return -9;
    }
    p->hasAppletLibrary = 1;
    p->appletModule = module;
    // The record owns this copy, which appletUnloadProgramLibrary frees.
    p->appletArchivePath = strdup(archivePath);
    return 0;
}

void appletUnloadProgramLibrary(ProgramRecord* p) {
    void* module = p->appletModule;
    p->hasAppletLibrary = 0;
    p->appletModule = nullptr;
    std::free(p->appletArchivePath);
    p->appletArchivePath = nullptr;
    if (module) {
        // Must come before the library is freed, or methods would keep pointers into unmapped
        // code. This covers methods of other programs too, if their symbols came from this module.
        unbindModule(module);
        hostFreeLibrary(module);
        osDepPrintf("DLL unLoaded\n");
    }
}

void appletForgetMethods(bool (*dying)(const MethodRecord* method, void* context), void* context) {
    // Only the list entries go. appletNative stays as it is, since the caller declares these
    // methods to be dying.
    std::erase_if(bindings, [&](const Binding& b) { return dying(b.method, context); });
}

void appletReset() {
    for (ProgramRecord& p : vmPrograms) {
        if (p.classArea && p.appletModule) {
            appletUnloadProgramLibrary(&p);
        }
    }
    // Unloading has already removed the bindings to the programs' modules. What remains, such as
    // methods bound to the developer library, is unbound here.
    for (const Binding& b : bindings) {
        b.method->appletNative = nullptr;
    }
    bindings.clear();
    appletLibrarySerial = 0;
}

// Looks in the developer library, then in the declaring program's own, then in the libraries it
// uses, and the first hit wins. On a miss the result is null and *from is unchanged.
void* MV_findNativeSymbol(ProgramRecord* declaring, const char* exportName, void** from) {
    if (!declaring) return nullptr;
    if (void* s = lookIn(developerModule, exportName, from)) {
        return s;
    }
    if (void* s = lookIn(moduleOf(declaring), exportName, from)) {
        return s;
    }
    // Goes from the last library to the first: with libraries {2, 5}, program 5 is asked before
    // program 2, so a later one hides an equal name in an earlier one.
    for (int i = declaring->libraryCount - 1; i >= 0; i--) {
        if (void* s = lookIn(moduleOf(&vmPrograms[declaring->libraries[i]]), exportName, from)) {
            return s;
        }
    }
    return nullptr;
}

void* appletBindNative(MethodRecord* m) {
    ProgramRecord* declaring = declaringProgram(m);
    // A program without its own library ends here, before the developer library or any linked one
    // is searched.
    if (!declaring || !declaring->hasAppletLibrary) {
        return nullptr;
    }
    std::string name = buildNativeSymbol(m);
    void* from = nullptr;
    void* symbol = MV_findNativeSymbol(declaring, name.c_str(), &from);
    if (!symbol) {
        osDepPrintf("Not Found Method:%s\n", name.c_str());
        osDepPrintf("Native Error: 0x%x\n", unsigned(errno));
        return nullptr;
    }
    // Notes the module that supplied the symbol, which need not be the declaring program's, so
    // that unloading that module clears this pointer.
    bindings.push_back(Binding{m, from});
    m->appletNative = reinterpret_cast<AppletNativeFn>(symbol);
    return symbol;
}
