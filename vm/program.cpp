#include "vm/program.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "handset/fs.h"
#include "platform/standins.h"
#include "vm/boot.h"
#include "vm/exception.h"
#include "vm/gc.h"
#include "vm/hashset.h"
#include "vm/heap.h"
#include "vm/loader.h"
#include "vm/monitor.h"
#include "vm/osdep.h"
#include "vm/thread.h"
#include "vm/zipjar.h"

ProgramRecord vmPrograms[kProgramSlots];
int programCount = 0;
int bootLibraryCount = 0;
int pendingStopIndex = kNoPendingStop;
int32_t pendingExitValue = 0;
int vmLibraryPrograms = 0;

namespace {

ProgramRecord* startingProgram = nullptr;
uint32_t scratchTop = 0;

// The program whose classes are being looked up while it is started.
class StartingProgram {
public:
    explicit StartingProgram(ProgramRecord* p) : saved_(startingProgram) { startingProgram = p; }
    ~StartingProgram() { startingProgram = saved_; }

private:
    ProgramRecord* saved_;
};

bool isSystemProgram(const ProgramRecord* p) {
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
    bytes->assign(std::istreambuf_iterator<char>(in), {});
    return true;
}

std::string classFilePath(const ProgramRecord* p, const char* className) {
    return std::string(p->path) + "/" + className + ".class";
}

// Library programs in slot order, as the loader numbers them.
ProgramRecord* libraryAt(int index) {
    for (int i = 0; i < programCount; i++) {
        if ((vmPrograms[i].flags & 1) && index-- == 0) {
            return &vmPrograms[i];
        }
    }
    return nullptr;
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
    // Library programs hold the first slots, so slots and library numbers agree.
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
    return p && !isSystemProgram(p) ? p->classTable : nullptr;
}

bool readFromDirectory(const ProgramRecord* p, const char* className, std::vector<uint8_t>* bytes) {
    return p && !isSystemProgram(p) && !p->jarEntries &&
           readFile(classFilePath(p, className), bytes);
}

const char* hookReadClass(const char* className, std::vector<uint8_t>* bytes) {
    const char* error = JarFile_readClassBytes(className, bytes);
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
    return bootLibraryCount;
}

HashSet* hookBootLibraryEntries(int slot) {
    return vmPrograms[slot].jarEntries;
}

HashSet* hookCurrentEntries() {
    ProgramRecord* p = loaderProgram();
    return p ? p->jarEntries : nullptr;
}

int hookProgramTableCount() {
    return programCount;
}

HashSet* hookProgramTable(int index) {
    return vmPrograms[index].classTable;
}

// Roots only the scheduler knows: locked objects and the arguments of continuations.
void markSchedulerRoots() {
    lockMarkRoots();
    for (ThreadRecord* t = vmAllThreads.allNext; t != &vmAllThreads; t = t->allNext) {
        if (t->resumeFn) {
            rvk_gcMarkRoot(t->resumeArg);
        }
    }
}

int noLinkedLibraries() {
    return 0;
}

HashSet* noLinkedEntries(int) {
    return nullptr;
}

void closeArchive(ProgramRecord* p) {
    if (p->jarEntries) {
        JarFile_freeEntryTable(p->jarEntries);
        p->jarEntries = nullptr;
    }
    if (p->jarFile >= 0) {
        MH_fsClose(p->jarFile);
        p->jarFile = -1;
    }
}

void giveUp(ProgramRecord* p) {
    closeArchive(p);
    if (p->classTable) {
        hashSetFree(p->classTable);
        p->classTable = nullptr;
    }
    p->classArea = 0;
    scratchRelease(p->heapMark);
    scratchTop = vmHeap.pSpaceTop;
}

void takeSlot(ProgramRecord* p, int type) {
    int index = programIndex(p);
    std::memset(static_cast<void*>(p), 0, sizeof *p);
    p->heapMark = vmHeap.pSpaceTop;
    p->type = uint8_t(type);
    p->parent = -1;
    p->jarFile = -1;
    p->frameSentinel = uint32_t(index) + 1; // never the offset of a frame
}

// Opens the program's classes: the image alone for an empty class path, else an archive or
// a directory of class files. 0 or a negative code.
int openProgram(ProgramRecord* p, int threads, const char* classPath) {
    // Scratch blocks are 4-aligned; the records hold pointers.
    auto* block =
        static_cast<uint8_t*>(memCheckCalloc(uint32_t(threads) * sizeof(ThreadRecord) + 4));
    if (!block) {
        return -17;
    }
    auto* pool =
        reinterpret_cast<ThreadRecord*>((reinterpret_cast<uintptr_t>(block) + 7) & ~uintptr_t(7));
    if (!classPath || !*classPath) {
        p->classArea = 1;
        std::strcpy(p->path, "system");
    } else {
        if (std::strlen(classPath) >= sizeof p->path) {
            osDepPrintf("open fail %s\n", classPath);
            return -12;
        }
        if (!isDirectory(classPath)) {
            p->jarFile = MH_fsOpen(classPath, MH_FS_READ);
            if (p->jarFile < 0) {
                p->jarFile = -1;
                osDepPrintf("open fail %s\n", classPath);
                return -12;
            }
            p->jarEntries = JarFile_newEntryTable();
            if (JarFile_openProgramJar(p->jarFile, p->jarEntries, &p->jarEntryCount) < 0) {
                return -17;
            }
        }
        std::strcpy(p->path, classPath);
        p->classTable = hashSetNew(hashText, compareText, 16, classNameKey);
        p->classArea = reinterpret_cast<uintptr_t>(pool + threads);
    }
    for (int i = threads - 1; i >= 0; i--) {
        pool[i].nextFree = p->freeThreads;
        p->freeThreads = &pool[i];
    }
    p->threadCapacity = uint8_t(threads);
    return 0;
}

} // namespace

ProgramRecord* loaderProgram() {
    if (startingProgram) {
        return startingProgram;
    }
    return vmCurrentThread ? vmCurrentThread->program : nullptr;
}

void MV_programTableInit() {
    // What the programs of an earlier run kept (a re-boot unloads nothing first).
    for (ProgramRecord& p : vmPrograms) {
        if (p.classArea) {
            closeArchive(&p);
        }
        if (p.classTable) {
            hashSetFree(p.classTable);
        }
    }
    std::memset(static_cast<void*>(vmPrograms), 0, sizeof vmPrograms);
    programCount = 0;
    bootLibraryCount = 0;
    vmLibraryPrograms = 0;
    startingProgram = nullptr;
    resetLoaderHooks();
    vmLoaderHooks.libraryCount = hookLibraryCount;
    vmLoaderHooks.libraryClassTable = hookLibraryClassTable;
    vmLoaderHooks.libraryWithClass = hookLibraryWithClass;
    vmLoaderHooks.currentClassTable = hookCurrentClassTable;
    vmLoaderHooks.readClass = hookReadClass;
    vmJarHooks = JarHooks{hookBootLibraryCount, hookBootLibraryEntries, hookCurrentEntries,
                          noLinkedLibraries, noLinkedEntries};
    // The statics of the programs' classes are roots of the collector.
    vmGcHooks.programTableCount = hookProgramTableCount;
    vmGcHooks.programTable = hookProgramTable;
    vmGcHooks.markExtraRoots = markSchedulerRoots;
}

uint32_t programScratchTop() {
    return scratchTop;
}

void programNoteScratchTop() {
    scratchTop = vmHeap.pSpaceTop;
}

int MV_programStart(int threads, const char* classPath, const char*, const char* mainClass,
                    Ref args, ThreadRecord** mainThread, int type) {
    if (programCount >= kProgramSlots) {
        return -25;
    }
    ProgramRecord* p = &vmPrograms[programCount];
    takeSlot(p, type);
    if (int r = openProgram(p, threads, classPath); r < 0) {
        giveUp(p);
        return r;
    }
    p->parent = int8_t(vmCurrentThread == &vmIdleThread || !vmCurrentThread
                           ? -1
                           : programIndex(vmCurrentThread->program));
    ThreadRecord* t;
    {
        StartingProgram starting(p);
        t = gthread_startMain(p, mainClass, args);
    }
    if (!t) {
        giveUp(p);
        return -9;
    }
    programCount++;
    scratchTop = vmHeap.pSpaceTop;
    *mainThread = t;
    return programIndex(p);
}

int MV_loadSystemLibrary(int threads, const char* classPath, const char*, const char* mainClass,
                         Ref args, int type) {
    if (programCount > kProgramSlots - 1) {
        return -25;
    }
    ProgramRecord* p = &vmPrograms[programCount];
    takeSlot(p, type);
    if (int r = openProgram(p, threads, classPath); r < 0) {
        giveUp(p);
        return r;
    }
    // Counted as a library program from here on, so its classes go into its own table.
    p->flags |= 1;
    programCount++;
    vmLibraryPrograms++;
    if (mainClass) {
        StartingProgram starting(p);
        if (!gthread_startMain(p, mainClass, args)) {
            programCount--;
            vmLibraryPrograms--;
            giveUp(p);
            return -9;
        }
    }
    bootLibraryCount++;
    scratchTop = vmHeap.pSpaceTop;
    return programIndex(p);
}

ThreadRecord* MV_threadAlloc(ProgramRecord* p) {
    ThreadRecord* t = p->freeThreads;
    if (!t) {
        osDepPrintf("prg thread full empty!!!\n");
        return nullptr;
    }
    p->freeThreads = t->nextFree;
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    return t;
}

void MV_threadFree(ThreadRecord* t) {
    ProgramRecord* p = t->program;
    t->nextFree = p->freeThreads;
    p->freeThreads = t;
}

void MV_commProgramExit(int n, int32_t exitValue) {
    osDepPrintf("MV_commProgramExit\n");
    if (n <= bootLibraryCount) {
        rvk_exit(exitValue);
    }
    lockReleaseOrphans();
    for (int i = programCount - 1; i >= n; i--) {
        ProgramRecord* p = &vmPrograms[i];
        if (p->liveThreads == 0) {
            continue;
        }
        for (ThreadRecord* t = vmAllThreads.allNext; t != &vmAllThreads;) {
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
    if (pendingStopIndex == kNoPendingStop) {
        MN_postProgramEvent(-3, 200, n, 0);
    }
    if (n < pendingStopIndex) {
        pendingStopIndex = n;
        pendingExitValue = exitValue;
    }
}

void MV_programExitCurrentOf(ProgramRecord* p, int32_t exitValue) {
    int n = programIndex(p);
    MV_commProgramExit(n, exitValue);
    vmRestartInterpreter(kRestartContinue);
}

void MV_programExitCurrent(int32_t exitValue) {
    MV_programExitCurrentOf(vmCurrentThread->program, exitValue);
}

int MV_programExit(int n, int32_t exitValue) {
    MV_commProgramExit(n, exitValue);
    return 0;
}
