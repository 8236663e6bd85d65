/*
 * Runs the table of programs that share one VM. A start takes the slot at the end of the table,
 * sets up its environment and resources, opens its archive or class directory and starts a main
 * thread. Each slot remembers the scratch top it began at, so memory goes back from the highest
 * slot downwards. Stopping has two steps: MV_commProgramExit kills the threads and notes the
 * lowest slot to stop, and MV_commProgramStopEnd later unloads from the top down to it.
 * MV_programTableInit comes first, as it installs the hooks through which the loader, the archive
 * reader and the collector see the table.
 */
#include "vm/program.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "handset/services/fs.h"
#include "vm/applet.h"
#include "vm/boot.h"
#include "vm/class_records.h"
#include "vm/exception.h"
#include "vm/gc.h"
#include "vm/hashset.h"
#include "vm/heap.h"
#include "vm/jar_resource.h"
#include "vm/java_string.h"
#include "vm/loader.h"
#include "vm/monitor.h"
#include "vm/osdep.h"
#include "vm/thread.h"
#include "vm/timer.h"
#include "vm/vm_hooks.h"
#include "vm/zipjar.h"

// Boot libraries come first, the system program sits at index bootLibraryCount, and other programs
// follow. A slot with classArea 0 is free, or a hole if it lies below programCount.
ProgramRecord vmPrograms[kProgramSlots];
// One past the highest slot in use. Holes left by unloaded programs are included, so this is not
// the number of live programs.
int programCount = 0;
int bootLibraryCount = 0;
// Lowest slot of the stop that is waiting; MV_commProgramStopEnd unloads from the top of the table
// down to it.
int pendingStopIndex = kNoPendingStop;
int32_t pendingExitValue = 0;
// Raised before a boot library's main thread starts, whereas bootLibraryCount follows once that
// has succeeded.
int vmLibraryPrograms = 0;
int (*programPostEvent)(int32_t, int32_t, int32_t, int32_t) = vmPostProgramEvent;

namespace {

constexpr int32_t kExitNotice = 200;
constexpr int32_t kChildStopEvent = 102;
constexpr const char* kBuiltinProgramName = "_bltin_";

ProgramRecord* startingProgram = nullptr;
// Copy of vmHeap.pSpaceTop, refreshed here whenever a start, a failed start or an unload moves it.
uint32_t scratchTop = 0;

// The program whose classes are being looked up while it is started.
class StartingProgram {
public:
    // The earlier value is kept, so a start nested in another one hands the lookups back to the
    // outer program when it ends.
    explicit StartingProgram(ProgramRecord* p) : saved_(startingProgram) { startingProgram = p; }
    ~StartingProgram() { startingProgram = saved_; }

private:
    ProgramRecord* saved_;
};

bool isSystemProgram(const ProgramRecord* p) {
    // openSystem stores 1 as a marker, openArchive stores the address behind its thread pool, and
    // 0 means that the slot is free.
    return p->classArea == 1;
}

bool isDirectory(const char* path) {
    struct stat st;
    return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool readFile(const std::string& path, std::vector<uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // The empty braces make the end-of-stream iterator. An empty file therefore gives true and no
    // bytes.
    bytes->assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

std::string classFilePath(const ProgramRecord* p, const char* className) {
    return std::string(p->path) + "/" + className + ".class";
}

// Boot library programs hold the first slots, in the loader's numbering.
ProgramRecord* libraryAt(int index) {
    return index >= 0 && index < vmLibraryPrograms ? &vmPrograms[index] : nullptr;
}

bool holdsClassFile(const ProgramRecord* p, const char* className) {
    if (isSystemProgram(p) || p->jarEntries) {
        return false; // archives are searched by the archive reader
    }
    struct stat st;
    return stat(classFilePath(p, className).c_str(), &st) == 0;
}

int hookLibraryCount() {
    return vmLibraryPrograms;
}

HashSet* hookLibraryClassTable(int index) {
    ProgramRecord* p = libraryAt(index);
    return p ? p->classTable : nullptr;
}

int hookLibraryWithClass(const char* className) {
    // The archive reader is asked first, then the class directories in slot order. A directory in
    // slot 0 answers 1, because 0 means that no library has the class.
    if (int slot = JarFile_libraryWithClass(className)) {
        return slot;
    }
    for (int i = 0; i < vmLibraryPrograms; i++) {
        if (ProgramRecord* p = libraryAt(i); p && holdsClassFile(p, className)) {
            return i + 1;
        }
    }
    return 0;
}

HashSet* hookCurrentClassTable() {
    ProgramRecord* p = loaderProgram();
    // openSystem makes no class table, so a system program answers null like a thread without a
    // program.
    return p && !isSystemProgram(p) ? p->classTable : nullptr;
}

bool readFromDirectory(const ProgramRecord* p, const char* className, std::vector<uint8_t>* bytes) {
    return p && !isSystemProgram(p) && !p->jarEntries &&
           readFile(classFilePath(p, className), bytes);
}

const char* hookReadClass(const char* className, std::vector<uint8_t>* bytes) {
    const char* error = JarFile_readClassBytes(className, bytes);
    // Only the not-found text lets the search go on, first in the libraries' directories and then
    // in the loading program's. Success, which is null, and every other error go straight back, so
    // a class that an archive holds but cannot deliver is not replaced by a file of the same name.
    if (!error || std::strcmp(error, "java/lang/ClassNotFoundException") != 0) {
        return error;
    }
    for (int i = 0; i < vmLibraryPrograms; i++) {
        if (readFromDirectory(libraryAt(i), className, bytes)) {
            return nullptr;
        }
    }
    return readFromDirectory(loaderProgram(), className, bytes) ? nullptr : error;
}

int hookBootLibraryCount() {
    return vmLibraryPrograms;
}

HashSet* hookBootLibraryEntries(int slot) {
    return vmPrograms[slot].jarEntries;
}

HashSet* hookCurrentEntries() {
    ProgramRecord* p = loaderProgram();
    return p ? p->jarEntries : nullptr;
}

int hookLinkedLibraryCount() {
    ProgramRecord* p = loaderProgram();
    return p ? p->libraryCount : 0;
}

HashSet* hookLinkedLibraryEntries(int index) {
    ProgramRecord* p = loaderProgram();
    // libraries[] holds slot numbers, so the link index is first turned into a slot. A library
    // opened from a directory has no entry table and gives null.
    return p && index < p->libraryCount ? vmPrograms[p->libraries[index]].jarEntries : nullptr;
}

int gcProgramCount() {
    return programCount;
}

HashSet* gcProgramTable(int index) {
    // A hole keeps its index and answers null, so the collector can walk all numbers below
    // programCount.
    return vmPrograms[index].classArea ? vmPrograms[index].classTable : nullptr;
}

// Roots only the scheduler and the program manager know: locked objects, the arguments of
// continuations, and the exit value of a pending stop, an object that nothing else may hold.
void markProgramRoots() {
    lockMarkRoots();
    // The list is a ring with vmAllThreads as its sentinel; an empty ring ends the loop at once.
    for (ThreadRecord* t = vmAllThreads.allNext; t != &vmAllThreads; t = t->allNext) {
        if (t->resumeFn) {
            rvk_gcMarkRoot(t->resumeArg);
        }
    }
    if (pendingStopIndex != kNoPendingStop) {
        rvk_gcMarkRoot(uint32_t(pendingExitValue));
    }
}

void closeArchive(ProgramRecord* p) {
    // Each part is reset once it is released, so a second call does nothing. MV_programUnload
    // relies on this, as it calls here directly and again through MV_programFreeTables.
    if (p->jarEntries) {
        JarFile_freeEntryTable(p->jarEntries);
        p->jarEntries = nullptr;
    }
    if (p->jarFile >= 0) {
        MH_fsClose(p->jarFile);
        p->jarFile = -1;
    }
}

void freeClassTable(ProgramRecord* p) {
    if (!p->classTable) {
        return;
    }
    HashSet* table = p->classTable;
    // Natives bound to libraries must not outlive the records that cache them.
    appletForgetMethods(
        [](const MethodRecord* m, void* t) {
            // The record itself is compared, not just the name, because another program's table
            // may hold a different class with the same name.
            return hashSetFind(static_cast<HashSet*>(t), m->cls->info->name) == m->cls;
        },
        table);
    hashSetFree(table);
    p->classTable = nullptr;
}

// The slot's pSpace back, its tables and library gone; the slot stays free.
void giveUp(ProgramRecord* p) {
    // heapMark was noted before the slot's first allocation, so one scratchRelease returns the
    // resource slots, the environment and the thread pool together. programCount is left to the
    // callers, since most of them have not raised it yet when a start fails.
    appletUnloadProgramLibrary(p);
    closeArchive(p);
    freeClassTable(p);
    p->classArea = 0;
    scratchRelease(p->heapMark);
    heapNoteTops();
    scratchTop = vmHeap.pSpaceTop;
}

void takeSlot(ProgramRecord* p, int type) {
    int index = programIndex(p);
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    // Has to be noted before anything is allocated for the slot; memory taken earlier would not
    // come back with it.
    p->heapMark = vmHeap.pSpaceTop;
    p->type = uint8_t(type);
    p->parent = -1;
    // The memset left 0, which is a valid descriptor and, for parent, a valid slot, so both fields
    // need -1 to say none.
    p->jarFile = -1;
    p->frameSentinel = uint32_t(index) + 1; // never the offset of a frame
}

// Started by a running program (not at boot): its paths are outside input.
bool startedByProgram() {
    return vmCurrentThread && vmCurrentThread != &vmIdleThread && vmCurrentThread->program;
}

bool isSlash(char c) {
    return c == '/' || c == '\\';
}

// A handset path ("/W..." in either slash direction) with '/' separators, no empty, "." or
// ".." components; false for anything else. A directory gets its closing '/'.
bool normalizeHandsetPath(const char* path, bool directory, std::string* out) {
    // Accepts "/W" alone or with a slash behind it, so "/Work" fails. The tests stop at the first
    // mismatch and do not read past the end of a short path. With directory set, "\W\pri//a"
    // becomes "/W/pri/a/".
    if (!isSlash(path[0]) || path[1] != 'W' || (path[2] && !isSlash(path[2]))) {
        return false;
    }
    std::string result = "/W";
    const char* p = path + 2;
    while (*p) {
        while (isSlash(*p)) {
            p++;
        }
        const char* start = p;
        while (*p && !isSlash(*p)) {
            p++;
        }
        std::string part(start, size_t(p - start));
        // Refused rather than resolved, because callers test the result by prefix, and
        // "/W/pri/../sys/" would also start with "/W/pri/".
        if (part == "." || part == "..") {
            return false;
        }
        if (!part.empty()) {
            result += "/" + part;
        }
    }
    if (directory) {
        result += "/";
    }
    *out = result;
    return true;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

// Whether programs can write the file: the three areas the file natives reach.
bool inProgramArea(const std::string& handsetPath) {
    // Expects a normalised path. The closing slash in each prefix keeps "/W/private/x" from
    // counting as part of "/W/pri/".
    return startsWith(handsetPath, "/W/pri/") || startsWith(handsetPath, "/W/sh/") ||
           startsWith(handsetPath, "/W/sys/");
}

// Checks and normalises the environment's directories in place; a text for the console
// when one is not a directory of its own area.
const char* directoryProblem(ProgramRecord* self, ProgramEnv* env) {
    std::string dir;
    // The result must be longer than "/W/pri/", so the root itself is refused, and shorter than
    // the field, so that the closing zero fits.
    if (!normalizeHandsetPath(env->privateDir, true, &dir) || !startsWith(dir, "/W/pri/") ||
        dir.size() <= std::strlen("/W/pri/") || dir.size() >= sizeof env->privateDir) {
        return "the private directory is no directory below /W/pri/";
    }
    for (int i = 0; i < programCount; i++) {
        const ProgramRecord* other = &vmPrograms[i];
        // The system program and the boot libraries own all of /W/pri/; programs of one
        // archive share their directory.
        if (other == self || !other->classArea || !other->env || i <= bootLibraryCount ||
            std::strcmp(other->path, self->path) == 0) {
            continue;
        }
        std::string theirs = other->env->privateDir;
        // Both texts end in a slash, so the two tests catch equal and nested directories but keep
        // siblings apart: "/W/pri/a/" clashes with "/W/pri/a/b/" and not with "/W/pri/ab/".
        if (startsWith(dir, theirs.c_str()) || startsWith(theirs, dir.c_str())) {
            return "the private directory is another program's";
        }
    }
    // The normalised text may be shorter than the old one; clearing the field first removes the
    // old tail and leaves the closing zero.
    std::memset(env->privateDir, 0, sizeof env->privateDir);
    std::memcpy(env->privateDir, dir.data(), dir.size());
    // An empty shared directory is allowed and stays empty; MV_programGetRoot then refuses shared
    // access. Unlike the private one, it may be the area's root.
    if (env->sharedDir[0]) {
        if (!normalizeHandsetPath(env->sharedDir, true, &dir) || !startsWith(dir, "/W/sh/") ||
            dir.size() >= sizeof env->sharedDir) {
            return "the shared directory is no directory of /W/sh/";
        }
        std::memset(env->sharedDir, 0, sizeof env->sharedDir);
        std::memcpy(env->sharedDir, dir.data(), dir.size());
    }
    return nullptr;
}

int32_t readFully(int32_t fd, void* buffer, int32_t size) {
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    while (total < size) {
        int32_t n = MH_fsRead(fd, out + total, size - total);
        // A short read is continued, while end of file or an error ends the loop with the count so
        // far. Callers that need the full size must compare it.
        if (n <= 0) {
            break;
        }
        total += n;
    }
    return total;
}

const char* fileNameOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p++) {
        if (isSlash(*p)) {
            name = p + 1;
        }
    }
    return name;
}

// A built-in program: its argument line is the file's first 255 bytes.
int readBuiltinArguments(const char* path, Ref* args) {
    int32_t fd = MH_fsOpen(path, MH_FS_READ);
    if (fd < 0) {
        osDepPrintf("open fail %s\n", path);
        return -12;
    }
    char line[256] = {};
    readFully(fd, line, sizeof line);
    MH_fsClose(fd);
    // Byte 256, if the file has one, gives way to the terminator. A shorter file is already
    // followed by zeros from the initialiser.
    line[sizeof line - 1] = 0;
    *args = rvk_makeArgs(line);
    // The answer 1 instead of 0 makes prepareSlot drop the path and open the slot as a system
    // program.
    return *args ? 1 : -17;
}

void chainThreadPool(ProgramRecord* p, ThreadRecord* pool, int threads) {
    // Pushing from the last record to the first leaves pool[0] at the head of the free list, so
    // MV_threadAlloc hands out records in address order at first.
    for (int i = threads - 1; i >= 0; i--) {
        pool[i].nextFree = p->freeThreads;
        p->freeThreads = &pool[i];
    }
    p->threadCapacity = uint8_t(threads);
}

// The pool block: records hold pointers, scratch blocks are 4-aligned.
ThreadRecord* takeThreadPool(int threads, uint64_t extraBytes) {
    // The 8 spare bytes pay for rounding the start up to a multiple of 8: a block whose address
    // ends in 4 moves up by 4. The sum is made in 64 bits, so the limit test below sees the true
    // size before it is narrowed.
    uint64_t bytes = uint64_t(threads) * sizeof(ThreadRecord) + 8 + extraBytes;
    if (bytes > UINT32_MAX) {
        return nullptr;
    }
    auto* block = static_cast<uint8_t*>(memCheckCalloc(uint32_t(bytes)));
    if (!block) {
        return nullptr;
    }
    return reinterpret_cast<ThreadRecord*>((reinterpret_cast<uintptr_t>(block) + 7) &
                                           ~uintptr_t(7));
}

int openSystem(ProgramRecord* p, int threads) {
    ThreadRecord* pool = takeThreadPool(threads, 0);
    if (!pool) {
        return -17;
    }
    p->classArea = 1;
    std::strcpy(p->path, "system");
    chainThreadPool(p, pool, threads);
    return 0;
}

// An archive, or (for the tests and developers) a directory of class files.
int openArchive(ProgramRecord* p, int threads, const char* path) {
    // Strictly shorter than the field, which leaves room for the zero that strcpy writes further
    // down.
    if (std::strlen(path) >= sizeof p->path) {
        osDepPrintf("open fail %s\n", path);
        return -12;
    }
    int64_t classBytes = 0;
    if (!isDirectory(path)) {
        p->jarFile = MH_fsOpen(path, MH_FS_READ);
        if (p->jarFile < 0) {
            // Any negative code becomes -1, the value that MV_programUnload compares with.
            p->jarFile = -1;
            osDepPrintf("open fail %s\n", path);
            return -12;
        }
        p->jarEntries = JarFile_newEntryTable();
        std::string problem;
        classBytes = JarFile_openProgramJar(p->jarFile, p->jarEntries, &p->jarEntryCount, &problem);
        // The open file and the entry table stay in the slot on this path; prepareSlot then calls
        // giveUp, which releases them.
        if (classBytes < 0) {
            osDepPrintf("Can not open the archive %s: %s\n", path, problem.c_str());
            return -17;
        }
    }
    p->classTable = hashSetNew(hashText, compareText, 16, classNameKey);
    // Room for the classes, as the handset's heap would hold them.
    uint64_t classArea = uint64_t(double(classBytes) * 2.5);
    ThreadRecord* pool = takeThreadPool(threads, classArea);
    if (!pool) {
        uint64_t needed = uint64_t(threads) * sizeof(ThreadRecord) + 8 + classArea;
        uint32_t gap = vmHeap.pSpaceTop - vmHeap.oSpaceTop;
        // Unsigned subtraction would wrap to a huge number if the gap were smaller than the
        // reserve, so that case counts as 0.
        uint32_t free = gap > vmHeap.reserve ? gap - vmHeap.reserve : 0;
        // The needed size is rounded up and the free size down: 1025 bytes needed are shown as 2
        // KB, 1025 bytes free as 1 KB.
        osDepPrintf("The classes of %s need %llu KB of the heap (2.5 times their %lld KB), and "
                    "%u KB are free: -HEAPSIZE= gives more, up to %d KB\n",
                    path, static_cast<unsigned long long>((needed + 1023) / 1024),
                    static_cast<long long>((classBytes + 1023) / 1024), free / 1024,
                    kOsDepMaxHeapBytes / 1024);
        return -17;
    }
    p->classArea = reinterpret_cast<uintptr_t>(pool + threads);
    std::strcpy(p->path, path);
    chainThreadPool(p, pool, threads);
    // A class directory has no entry table and is done here. For an archive, a negative code from
    // the library load makes prepareSlot give the slot up.
    return p->jarEntries ? appletLoadProgramLibrary(p, path) : 0;
}

// The slot above the highest one in use gives the pSpace back down to its mark.
void retractTable() {
    // Nothing can go back while the top slot is in use, because its memory was taken after that of
    // any hole below it. With five slots, unloading 3 leaves a hole and the count at 5; unloading
    // 4 then passes both holes, releases down to slot 3's mark and sets the count to 3.
    if (programCount == 0 || vmPrograms[programCount - 1].classArea) {
        return;
    }
    int highest = programCount - 1;
    while (highest >= 0 && !vmPrograms[highest].classArea) {
        highest--;
    }
    scratchRelease(vmPrograms[highest + 1].heapMark);
    heapNoteTops();
    programCount = highest + 1;
    scratchTop = vmHeap.pSpaceTop;
}

void appendLibrary(ProgramRecord* p, int slot) {
    // Does not test for room; MV_programLoadLibrary refuses a fifth link before it calls this.
    p->libraries[p->libraryCount++] = uint8_t(slot);
}

bool linksLibrary(const ProgramRecord* p, int slot) {
    for (int i = 0; i < p->libraryCount; i++) {
        if (p->libraries[i] == slot) {
            return true;
        }
    }
    return false;
}

} // namespace

ProgramRecord* loaderProgram() {
    // While a program is being started, the current thread still belongs to whoever starts it, so
    // the class lookups must be pointed at the new program explicitly.
    if (startingProgram) {
        return startingProgram;
    }
    return currentProgram();
}

ProgramRecord* currentProgram() {
    return vmCurrentThread && vmCurrentThread != &vmIdleThread ? vmCurrentThread->program : nullptr;
}

void MV_programTableInit() {
    // What the programs of an earlier run kept (a re-boot unloads nothing first).
    appletReset();
    for (ProgramRecord& p : vmPrograms) {
        // Runs before the memset, which would otherwise wipe the descriptors and table pointers
        // before they are released.
        if (p.classArea) {
            closeArchive(&p);
            freeClassTable(&p);
        }
    }
    std::memset(static_cast<void*>(vmPrograms), 0, sizeof vmPrograms);
    programCount = 0;
    bootLibraryCount = 0;
    vmLibraryPrograms = 0;
    pendingExitValue = 0;
    startingProgram = nullptr;
    MH_fsCloseTracked();
    // The reset comes before the assignments, so that it cannot undo them.
    resetLoaderHooks();
    vmLoaderHooks.libraryCount = hookLibraryCount;
    vmLoaderHooks.libraryClassTable = hookLibraryClassTable;
    vmLoaderHooks.libraryWithClass = hookLibraryWithClass;
    vmLoaderHooks.currentClassTable = hookCurrentClassTable;
    vmLoaderHooks.readClass = hookReadClass;
    vmJarHooks = JarHooks{hookBootLibraryCount, hookBootLibraryEntries, hookCurrentEntries,
                          hookLinkedLibraryCount, hookLinkedLibraryEntries};
    vmGcHooks.programTableCount = gcProgramCount;
    vmGcHooks.programTable = gcProgramTable;
    vmGcHooks.markExtraRoots = markProgramRoots;
}

uint32_t programScratchTop() {
    return scratchTop;
}

void programNoteScratchTop() {
    scratchTop = vmHeap.pSpaceTop;
}

int MV_programSetupEnv(ProgramRecord* p, const char* path, const char* sameArchive, Ref* args) {
    auto* slots = static_cast<ResourceSlot*>(memCheckCalloc(kResourceSlots * sizeof(ResourceSlot)));
    if (!slots) {
        return -17;
    }
    p->resources = slots;
    p->resourceCount = kResourceSlots;
    for (int i = 0; i < kResourceSlots; i++) {
        slots[i].index = i;
    }
    // The counts are equal for each boot library and for the first program after them. With two
    // boot libraries, slots 0, 1 and 2 are set up at 0 == 0, 1 == 1 and 2 == 2, and get all rights
    // and both root directories; the next program compares 2 with 3 and needs an environment of
    // its own.
    if (bootLibraryCount == programCount) {
        p->env = static_cast<ProgramEnv*>(memCheckCalloc(sizeof(ProgramEnv)));
        if (!p->env) {
            return -17;
        }
        p->env->rights = 0xFFFFFFFFu;
        std::strcpy(p->env->privateDir, "/W/pri/");
        std::strcpy(p->env->sharedDir, "/W/sh/");
        return 0;
    }
    if (sameArchive) {
        return MV_programCopyEnv(p);
    }
    if (!path) {
        return -9;
    }
    // The directory check tells programs of one archive, which share their directory, by it.
    if (std::strlen(path) < sizeof p->path) {
        std::strcpy(p->path, path);
    }
    // The environment lies beside the archive: "/W/x/a.jar" leads to "/W/x/__env__", and a bare
    // file name to "__env__".
    std::string envPath(path, size_t(fileNameOf(path) - path));
    envPath += "__env__";
    if (int r = MV_programReadEnv(p, envPath.c_str()); r < 0) {
        return r;
    }
    if (std::strcmp(fileNameOf(path), kBuiltinProgramName) == 0) {
        return readBuiltinArguments(path, args);
    }
    return 0;
}

int MV_programReadEnv(ProgramRecord* p, const char* envPath) {
    p->env = static_cast<ProgramEnv*>(memCheckCalloc(sizeof(ProgramEnv)));
    if (!p->env) {
        return -17;
    }
    int32_t fd = MH_fsOpen(envPath, MH_FS_READ);
    if (fd < 0) {
        return -12;
    }
    // The file is the memory image of ProgramEnv, so changing that struct changes the file format.
    // A shorter file is refused, and bytes beyond the struct are not read.
    int32_t got = readFully(fd, p->env, sizeof(ProgramEnv));
    MH_fsClose(fd);
    if (got != int32_t(sizeof(ProgramEnv))) {
        osDepPrintf("__env__ too short: %s\n", envPath);
        return -12;
    }
    // The file may fill both fields to the last byte, so they are terminated before
    // directoryProblem reads them as strings.
    p->env->privateDir[sizeof p->env->privateDir - 1] = 0;
    p->env->sharedDir[sizeof p->env->sharedDir - 1] = 0;
    if (const char* problem = directoryProblem(p, p->env)) {
        osDepPrintf("invalid __env__ %s: %s\n", envPath, problem);
        return -9;
    }
    // Rights come only from the handset's own files that no program can write.
    std::string where;
    // A path that does not normalise, such as one outside /W, also loses its rights. The start
    // goes on with the directories from the file and rights 0.
    bool trusted = normalizeHandsetPath(envPath, false, &where) && !inProgramArea(where);
    if (!trusted && p->env->rights) {
        osDepPrintf("__env__ %s: programs can write it, no rights granted\n", envPath);
        p->env->rights = 0;
    }
    return 0;
}

int MV_programCopyEnv(ProgramRecord* p) {
    p->env = static_cast<ProgramEnv*>(memCheckCalloc(sizeof(ProgramEnv)));
    if (!p->env) {
        return -17;
    }
    // Without a calling program the block stays zeroed, which means no rights and empty
    // directories.
    if (ProgramRecord* caller = currentProgram(); caller && caller->env) {
        std::memcpy(p->env, caller->env, sizeof(ProgramEnv));
    }
    return 0;
}

int MV_programOpen(ProgramRecord* p, int threads, const char* path, const char* sameArchive) {
    // sameArchive counts only as a flag and wins over path; the archive itself is taken from the
    // caller's record.
    if (sameArchive) {
        ProgramRecord* caller = currentProgram();
        if (!caller || isSystemProgram(caller)) {
            return openSystem(p, threads);
        }
        return openArchive(p, threads, caller->path);
    }
    if (path && *path) {
        return openArchive(p, threads, path);
    }
    return openSystem(p, threads);
}

namespace {

// Environment and archive of a slot just taken: 0, or the code with the slot given up.
int prepareSlot(ProgramRecord* p, int threads, const char* path, const char* sameArchive,
                Ref* args) {
    int r = MV_programSetupEnv(p, path, sameArchive, args);
    if (r == 1) {
        path = nullptr; // a built-in program: its classes are the image's
        sameArchive = nullptr;
    }
    if (r >= 0) {
        r = MV_programOpen(p, threads, path, sameArchive);
    }
    if (r < 0) {
        giveUp(p);
        return r;
    }
    // At boot no program is running, so parent keeps the -1 from takeSlot and
    // MV_commProgramStopEnd has no parent to tell.
    if (ProgramRecord* caller = currentProgram(); startedByProgram() && caller) {
        p->parent = int8_t(programIndex(caller));
    }
    return 0;
}

// The main thread, or null with the slot given up.
ThreadRecord* startMainThread(ProgramRecord* p, const char* mainClass, Ref args) {
    ThreadRecord* t;
    {
        // The inner block ends this redirection before giveUp runs, so loaderProgram no longer
        // answers p when its tables are freed.
        StartingProgram starting(p);
        t = gthread_startMain(p, mainClass, args);
    }
    if (!t) {
        giveUp(p);
    }
    return t;
}

} // namespace

int MV_programStart(int threads, const char* path, const char* sameArchive, const char* mainClass,
                    Ref args, ThreadRecord** mainThread, int type) {
    if (programCount >= kProgramSlots) {
        return -25;
    }
    ProgramRecord* p = &vmPrograms[programCount];
    takeSlot(p, type);
    if (int r = prepareSlot(p, threads, path, sameArchive, &args); r < 0) {
        return r;
    }
    ThreadRecord* t = startMainThread(p, mainClass ? mainClass : "", args);
    if (!t) {
        return -9;
    }
    // Until here the new slot lies outside the counted table, so the failure returns above need
    // not correct the count.
    programCount++;
    scratchTop = vmHeap.pSpaceTop;
    *mainThread = t;
    return programIndex(p);
}

int MV_programLoadLibrary(int threads, const char* path, const char* sameArchive,
                          const char* mainClass, Ref args, int type) {
    ProgramRecord* caller = currentProgram();
    if (!caller) {
        return -9;
    }
    std::string archive = sameArchive ? caller->path : path ? path : "";
    // A library that is loaded already is found before the table's size matters.
    for (int i = programCount - 1; i >= 0; i--) {
        const ProgramRecord* lib = &vmPrograms[i];
        // Bit 0 of flags marks a slot loaded as a library. A program started from the same archive
        // lacks it and is not linked.
        if (lib->classArea && (lib->flags & 1) && archive == lib->path) {
            if (linksLibrary(caller, i)) {
                return i;
            }
            if (caller->libraryCount == 4) {
                return -25;
            }
            appendLibrary(caller, i);
            return i;
        }
    }
    // Both limits are tested before a slot is taken, so the link made after a successful load is
    // sure to have room.
    if (caller->libraryCount == 4 || programCount >= kProgramSlots) {
        return -25;
    }
    ProgramRecord* p = &vmPrograms[programCount];
    takeSlot(p, type);
    if (int r = prepareSlot(p, threads, path, sameArchive, &args); r < 0) {
        return r;
    }
    if (mainClass && !startMainThread(p, mainClass, args)) {
        return -9;
    }
    // Marked and linked after the start has succeeded, so a library that fails leaves the caller's
    // links unchanged.
    p->flags |= 1;
    appendLibrary(caller, programIndex(p));
    programCount++;
    scratchTop = vmHeap.pSpaceTop;
    return programIndex(p);
}

int MV_loadSystemLibrary(int threads, const char* path, const char* sameArchive,
                         const char* mainClass, Ref args, int type) {
    if (programCount > kProgramSlots - 1) {
        return -25;
    }
    ProgramRecord* p = &vmPrograms[programCount];
    takeSlot(p, type);
    if (int r = prepareSlot(p, threads, path, sameArchive, &args); r < 0) {
        return r;
    }
    // Counted as a library program from here on, so its classes go into its own table.
    p->flags |= 1;
    vmLibraryPrograms++;
    programCount++;
    if (mainClass && !startMainThread(p, mainClass, args)) {
        // startMainThread has already given up the slot, but both counts were raised before the
        // start and must be taken back here.
        programCount--;
        vmLibraryPrograms--;
        return -9;
    }
    // Catches up with programCount, so the next boot library meets the equality test in
    // MV_programSetupEnv again.
    bootLibraryCount++;
    if (p->jarFile >= 0) {
        MH_fsTrack(p->jarFile, p->path);
    }
    scratchTop = vmHeap.pSpaceTop;
    return programIndex(p);
}

ThreadRecord* MV_threadAlloc(ProgramRecord* p) {
    ThreadRecord* t = p->freeThreads;
    if (!t) {
        osDepPrintf("prg thread full empty!!!\n");
        return nullptr;
    }
    // nextFree is read before the memset wipes it. The record is returned zeroed, so its program
    // must be set before MV_threadFree can find the right pool.
    p->freeThreads = t->nextFree;
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    return t;
}

void MV_threadFree(ThreadRecord* t) {
    // The hook runs first, while the record is still intact and not yet on the free list.
    if (vmHooks.threadFreed) vmHooks.threadFreed(t);
    ProgramRecord* p = t->program;
    t->nextFree = p->freeThreads;
    p->freeThreads = t;
}

void MV_commProgramExit(int n, int32_t exitValue) {
    osDepPrintf("MV_commProgramExit\n");
    if (n < 0 || n >= programCount) {
        return;
    }
    // Stopping a boot library or the system program ends the whole VM, so the resources of all
    // loaded programs are freed, highest slot first, before rvk_exit.
    if (n <= bootLibraryCount) {
        for (int i = programCount - 1; i >= 0; i--) {
            if (vmPrograms[i].classArea) {
                MV_programResourceFree(&vmPrograms[i]);
            }
        }
        rvk_exit(exitValue);
    }
    lockReleaseOrphans();
    // Everything above n stops with it: with five slots and n = 3, slot 4 goes first and then 3.
    for (int i = programCount - 1; i >= n; i--) {
        ProgramRecord* p = &vmPrograms[i];
        if (p->liveThreads == 0) {
            continue;
        }
        for (ThreadRecord* t = vmAllThreads.allNext; t != &vmAllThreads;) {
            // Taken before gthread_kill, after which t can no longer be relied on to lead to its
            // successor.
            ThreadRecord* next = t->allNext;
            if (t->program == p) {
                unwindThreadFrames(t);
                lockReleaseThread(t);
                gthread_kill(t);
            }
            t = next;
        }
    }
    osDepPrintf("WIPI E> stop processing %d, %d\n", pendingStopIndex, n);
    // Only the first request posts the notice. Later ones join the same stop by lowering its
    // index.
    if (pendingStopIndex == kNoPendingStop) {
        programPostEvent(-3, kExitNotice, n, 0);
    }
    // Requests for 4, then 2, then 3 leave index 2 with the exit value of the second.
    // kNoPendingStop has to be larger than any slot number, or the first request would not be
    // stored.
    if (n < pendingStopIndex) {
        pendingStopIndex = n;
        pendingExitValue = exitValue;
    }
}

void MV_programExitCurrentOf(ProgramRecord* p, int32_t exitValue) {
    MV_commProgramExit(programIndex(p), exitValue);
    // The program's threads have been killed, so control goes to the interpreter loop instead of
    // back into the old frames.
    vmRestartInterpreter(kRestartContinue);
}

void MV_programExitCurrent(int32_t exitValue) {
    MV_programExitCurrentOf(vmCurrentThread->program, exitValue);
}

int MV_programExit(int n, int32_t exitValue) {
    ThreadRecord* caller = vmCurrentThread;
    MV_commProgramExit(n, exitValue);
    if (caller != vmCurrentThread) {
        vmRestartInterpreter(kRestartContinue); // the caller's own thread was killed
    }
    // A caller that survives gets 0, also for an index outside the table, which MV_commProgramExit
    // ignores.
    return 0;
}

void MV_commProgramStopEnd() {
    if (pendingStopIndex == kNoPendingStop) {
        return;
    }
    int lowest = pendingStopIndex;
    int32_t value = pendingExitValue;
    // MV_programUnload can lower programCount during the loop. That does no harm, because i was
    // set from it once and slots already free are skipped.
    for (int i = programCount - 1; i >= lowest; i--) {
        if (!vmPrograms[i].classArea) {
            continue; // unloaded before: a hole
        }
        // Read before the unload, which frees the slot.
        int parent = vmPrograms[i].parent;
        MV_programUnload(i);
        // The system program hears of each unloaded slot, which is why the test below leaves it
        // out as a parent: it would be told twice.
        programPostEvent(bootLibraryCount, kChildStopEvent, i, value);
        // A parent that this stop unloads as well hears nothing: its slot may soon be
        // another program's.
        if (parent != bootLibraryCount && parent >= 0 && parent < lowest) {
            // With lowest = 3, slot 4 with parent 2 is reported to 2, while slot 4 with parent 3
            // is not, as 3 is unloaded next.
            programPostEvent(parent, kChildStopEvent, i, value);
        }
    }
    osDepPrintf("WIPI E> stop end %d\n", lowest);
    // Cleared after the loop, because markProgramRoots keeps the exit value alive only while a
    // stop is pending.
    pendingStopIndex = kNoPendingStop;
    pendingExitValue = 0;
}

void MV_programUnload(int index) {
    ProgramRecord* p = &vmPrograms[index];
    // The program's threads must have ended by now: their records lie in the scratch memory that
    // retractTable may release at the end.
    MV_programResourceFree(p);
    if (p->jarFile != -1) {
        osDepPrintf("jarFile close\n");
    }
    closeArchive(p);
    // Needs the class table, so it must come before MV_programFreeTables.
    rvk_gcUnloading(p->classTable);
    unrootProgramArrays(index);
    jarResourceFreeProgram(index);
    appletUnloadProgramLibrary(p);
    MV_programFreeTables(p);
    // Marks the slot free, and has to precede retractTable, which looks for slots with classArea
    // 0.
    p->classArea = 0;
    retractTable();
}

void MV_programFreeTables(ProgramRecord* p) {
    // Class records stay: objects of an unloaded program's classes may live on in others.
    freeClassTable(p);
    closeArchive(p);
}

int MV_programCheckRight(uint32_t bits) {
    ProgramRecord* p = currentProgram();
    // All asked bits must be granted, and 0 means yes: with rights 5, asking for 4 gives 0 and
    // asking for 6 gives -1.
    return p && p->env && (p->env->rights & bits) == bits ? 0 : -1;
}

int MV_programCheckAnyRight(uint32_t bits) {
    ProgramRecord* p = currentProgram();
    // One common bit is enough here: with rights 5, asking for 6 gives 0. Asking for no bits gives
    // -1, whereas MV_programCheckRight grants that.
    return p && p->env && (p->env->rights & bits) != 0 ? 0 : -1;
}

int MV_programGetRoot(int32_t kind, int32_t access, const char** root) {
    ProgramRecord* p = currentProgram();
    if (!p || !p->env) {
        return 0;
    }
    uint32_t asked = uint32_t(access);
    switch (kind) {
    // The private directory needs no right. The pointer leads into the program's own environment
    // block, so it must not be used after the program is unloaded.
    case PRIVATE_ACCESS: *root = p->env->privateDir; return 1;
    case SHARED_ACCESS:
        // Shared rights start at bit 2 and are shifted down to line up with access. Rights 4 allow
        // shared access 1, as 4 >> 2 is 1, but not 2; system access below uses the unshifted bits,
        // so the same rights refuse access 1 there.
        if ((asked & ~(p->env->rights >> 2)) != 0 || !p->env->sharedDir[0]) {
            return 0;
        }
        *root = p->env->sharedDir;
        return 1;
    case SYSTEM_ACCESS:
        if ((asked & ~p->env->rights) != 0) {
            return 0;
        }
        *root = "/W/sys/";
        return 1;
    default: return 0;
    }
}

ResourceSlot* MV_programResourceAlloc(int32_t kind) {
    ProgramRecord* p = currentProgram();
    if (!p || !p->resources) {
        return nullptr;
    }
    for (int i = 0; i < p->resourceCount; i++) {
        // The first free slot is taken and marked at once; the caller still has to store its
        // handle. Null means that all slots are in use.
        if (p->resources[i].kind == kResourceFree) {
            p->resources[i].kind = kind;
            return &p->resources[i];
        }
    }
    return nullptr;
}

ResourceSlot* MV_programResourceGet(int32_t index, int32_t kind) {
    ProgramRecord* p = currentProgram();
    // Comparing the kind rejects an index whose slot was released or now holds another sort of
    // resource.
    if (!p || !p->resources || index < 0 || index >= p->resourceCount ||
        p->resources[index].kind != kind) {
        return nullptr;
    }
    return &p->resources[index];
}

void MV_programResourceRelease(ResourceSlot* slot) {
    if (slot) {
        slot->kind = kResourceFree;
        slot->handle = 0;
    }
}

void MV_programResourceFree(ProgramRecord* p) {
    int index = programIndex(p);
    // A slot whose setup failed early has no resource array; the loop is then skipped, but the
    // hook and the timers below still run.
    for (int i = 0; p->resources && i < p->resourceCount; i++) {
        ResourceSlot& slot = p->resources[i];
        if (slot.kind == kResourceFile || slot.kind == kResourceDatabase) {
            MH_fsClose(slot.handle);
            MV_programResourceRelease(&slot);
        } else if (slot.kind != kResourceFree) {
            osDepPrintf("[MV_programResourceFree] invalid res\n");
        }
    }
    if (vmHooks.programEnded) vmHooks.programEnded(index);
    rvk_freeProgramTimers(p);
}

int32_t MV_programOpenResource(const char* name, int32_t* size) {
    ProgramRecord* p = currentProgram();
    if (!p || !name) {
        return -12;
    }
    // The slot index identifies the owner, and MV_programUnload passes the same index to
    // jarResourceFreeProgram.
    return jarOpenResource(programIndex(p), p->appletArchivePath, name, size);
}

int32_t MV_programReadResource(int32_t handle, Ref byteArray, int32_t size) {
    ProgramRecord* p = currentProgram();
    // A failed MV_programOpenResource gives a negative code, so its result can be passed on
    // unchecked and ends here with -12.
    if (handle < 0 || !p) {
        return -12;
    }
    return jarReadResource(programIndex(p), handle, byteArray, size);
}
