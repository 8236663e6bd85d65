// The program manager: four program slots, each a program with its own thread pool, class and
// archive-entry tables, environment (rights and directories), ten resource slots and perhaps
// an applet library; library programs; the rights questions of the natives; and the two-phase
// exit: a program's threads are killed at once, and it is unloaded when the Java side confirms.
//
// Rights come only from files that programs cannot write: the system program and the boot
// library programs have every right, and a program's "__env__" grants the rights it names only
// when it is a file of the handset root outside the areas that programs write ("/W/pri/",
// "/W/sh/", "/W/sys/"). Any other "__env__" (inside those areas, or a host path outside the
// root, which any local user may have written) still names the directories but grants no
// rights. The directories must be handset directories of their own areas: the private one
// below "/W/pri/" and apart from every other program's, the shared one "/W/sh/" or below it,
// or none.
#pragma once

#include <cstdint>

#include "vm/object.h"

struct HashSet;
struct MethodRecord;
struct ThreadRecord;

enum ProgramType : uint8_t {
    PRGTYPE_JAVAAPP = 1,
    PRGTYPE_CAPP = 2,
    PRGTYPE_CDLL = 3,
    PRGTYPE_JAVADLL = 4,
    PRGTYPE_JAVASYSDLL = 5,
};

// Rights bits of the environment (org.kwis.msf.core.Kernel).
enum ProgramRight : uint32_t {
    DIR_SYS_READ_REQ_MASK = 0x01,
    DIR_SYS_WRITE_REQ_MASK = 0x02,
    DIR_SHARED_READ_REQ_MASK = 0x04,
    DIR_SHARED_WRITE_REQ_MASK = 0x08,
    NETWORK_ACCESS_REQ_MASK = 0x10,
    SERIAL_ACCESS_REQ_MASK = 0x20,
    SYSTEM1_ACCESS_REQ_MASK = 0x40,
    SYSTEM2_ACCESS_REQ_MASK = 0x80,
};

// Directory kinds of MV_programGetRoot (org.kwis.msp.io.FileSystem).
enum ProgramArea : int32_t {
    PRIVATE_ACCESS = 1,
    SHARED_ACCESS = 2,
    SYSTEM_ACCESS = 3,
};

constexpr int kProgramSlots = 4;
constexpr int kNoPendingStop = 9999;
constexpr uint32_t kProgramPathBytes = 256;
constexpr int kResourceSlots = 10;
constexpr int32_t kResourceFree = 0;
constexpr int32_t kResourceFile = 1;
constexpr int32_t kResourceDatabase = 2; // a record database's file

// The 64-byte image of "__env__".
struct ProgramEnv {
    uint32_t rights; // little-endian; a set bit grants the right
    uint8_t reserved[12];
    char privateDir[24];
    char sharedDir[24]; // empty: no shared directory
};
static_assert(sizeof(ProgramEnv) == 64);

struct ResourceSlot {
    int32_t handle; // the handset file descriptor
    int32_t kind;   // kResourceFree, kResourceFile or kResourceDatabase
    int32_t index;  // the slot's own number: the program's file descriptor
};

struct ProgramRecord {
    uint32_t heapMark;   // pSpaceTop when the slot was taken; restored when it is given up
    uintptr_t classArea; // 0: the slot is free; 1 for the program named "system"
    ThreadRecord* freeThreads;
    ResourceSlot* resources; // resourceCount slots in pSpace
    ProgramEnv* env;         // in pSpace
    uint8_t liveThreads;
    uint8_t resourceCount;
    uint8_t libraryCount;
    uint8_t flags; // bit 0: a library program
    uint8_t libraries[4];
    uint8_t type;
    char path[kProgramPathBytes]; // "system" for the program without archive
    int8_t parent;                // the program whose thread started it; -1 at boot
    uint8_t threadCapacity;
    HashSet* classTable;
    HashSet* jarEntries;
    int32_t jarFile; // -1 when none
    int32_t jarEntryCount;
    uint32_t frameSentinel; // ends the frame chain of every thread of the program
    MethodRecord* mainMethod;
    int32_t hasAppletLibrary;
    void* appletModule;
    char* appletArchivePath;  // host heap, while a library is loaded
    ThreadRecord* mainThread; // the thread that runs main, while it lives
    // Live threads that only serve programs (the event dispatcher): they keep no program
    // running once its other threads have ended.
    uint8_t serviceThreads;
    bool mainThreadFailed; // main ended by an exception that nothing caught
};

extern ProgramRecord vmPrograms[kProgramSlots];
extern int programCount;
extern int bootLibraryCount;
extern int pendingStopIndex;
extern int32_t pendingExitValue;
// Boot library programs in the table (the one being started included): the loader and the
// quick forms look for classes that they replace.
extern int vmLibraryPrograms;

inline int programIndex(const ProgramRecord* p) {
    return int(p - vmPrograms);
}
// The program whose classes the loader sees: the one being started, else the current
// thread's.
ProgramRecord* loaderProgram();
// The current thread's program, or null while the VM idles.
ProgramRecord* currentProgram();

// Where the manager's notices go: the system event queue (tests record them).
extern int (*programPostEvent)(int32_t target, int32_t code, int32_t p1, int32_t p2);

void MV_programTableInit();

// Program start (VM thread). Slot number, or -25 (no slot), -17 (no memory), -12 (archive
// or "__env__" missing or unreadable), -9 (no path, a bad "__env__" or library, main class or
// main missing, no thread record). The main thread is stored in *mainThread. The caller holds
// no scratch block of its own: the program's blocks go below it.
int MV_programStart(int threadCount, const char* path, const char* sameArchive,
                    const char* mainClass, Ref args, ThreadRecord** mainThread, int type);
// Links a library program to the current program (the same archive twice: the same slot).
int MV_programLoadLibrary(int threadCount, const char* path, const char* sameArchive,
                          const char* mainClass, Ref args, int type);
int MV_loadSystemLibrary(int threadCount, const char* path, const char* sameArchive,
                         const char* mainClass, Ref args, int type);
// Steps of a start, exposed for the kernel natives and tests. SetupEnv answers 1 when the
// path names a built-in program ("_bltin_"): *args is then replaced and the program opens
// without archive.
int MV_programSetupEnv(ProgramRecord* p, const char* path, const char* sameArchive, Ref* args);
int MV_programReadEnv(ProgramRecord* p, const char* envPath);
int MV_programCopyEnv(ProgramRecord* p);
int MV_programOpen(ProgramRecord* p, int threadCount, const char* path, const char* sameArchive);

ThreadRecord* MV_threadAlloc(ProgramRecord* program);
void MV_threadFree(ThreadRecord* thread);

// Exit, first phase, of program n and of every program above it: their threads are killed
// and the exit notice (-3, 200, n, 0) goes out once per stop.
void MV_commProgramExit(int n, int32_t exitValue);
// Exit of the current thread's program; continues with the next thread.
[[noreturn]] void MV_programExitCurrent(int32_t exitValue);
// The same for a given program (a thread that ended is no longer current).
[[noreturn]] void MV_programExitCurrentOf(ProgramRecord* program, int32_t exitValue);
// The first phase for another program; 0. A caller that is among the programs stopped does
// not come back: the interpreter goes on with the next thread.
int MV_programExit(int n, int32_t exitValue);
// Second phase: unloads the programs from the top down to the pending one, each with a stop
// notice (102) to the system program and to its parent.
void MV_commProgramStopEnd();
void MV_programUnload(int index);
void MV_programFreeTables(ProgramRecord* p);

// Rights of the current program. CheckRight: 0 when every bit of the mask is granted, else
// -1; CheckAnyRight: 0 when one of them is (for the natives that need one of several rights).
int MV_programCheckRight(uint32_t bits);
int MV_programCheckAnyRight(uint32_t bits);
// 1 with the directory of the area (1 private, 2 shared, 3 system) when the program may have
// the access asked (1 read, 2 write, 3 both), else 0.
int MV_programGetRoot(int32_t kind, int32_t access, const char** root);

// The current program's resource slots.
ResourceSlot* MV_programResourceAlloc(int32_t kind);
ResourceSlot* MV_programResourceGet(int32_t index, int32_t kind);
void MV_programResourceRelease(ResourceSlot* slot);
// Releases everything the program holds: files, media, network, timers, serial ports.
void MV_programResourceFree(ProgramRecord* p);
// Members of the current Clet program's archive for the applet API.
int32_t MV_programOpenResource(const char* name, int32_t* size);
int32_t MV_programReadResource(int32_t handle, Ref byteArray, int32_t size);

// pSpaceTop as the program table leaves it: what a restart point gives back scratch to.
uint32_t programScratchTop();
// Boot: the heap is laid out, no program holds scratch yet.
void programNoteScratchTop();
