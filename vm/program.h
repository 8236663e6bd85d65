// The program table: up to four programs, each with its own thread pool and class table.
// This is the part that boot, the scheduler and the interpreter need; environments, rights,
// resources, linked libraries and unloading come with the program manager. A program's class
// path is an archive or a directory of class files; empty, the class image alone.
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

constexpr int kProgramSlots = 4;
constexpr int kNoPendingStop = 9999;
constexpr uint32_t kProgramPathBytes = 256;

struct ProgramRecord {
    uint32_t heapMark;   // pSpaceTop when the slot was taken
    uintptr_t classArea; // 0: the slot is free; 1 for the program named "system"
    ThreadRecord* freeThreads;
    uint8_t liveThreads;
    uint8_t libraryCount;
    uint8_t flags; // bit 0: a library program
    uint8_t libraries[4];
    uint8_t type;
    char path[kProgramPathBytes]; // "system" for the program without archive
    int8_t parent;
    uint8_t threadCapacity;
    HashSet* classTable;
    HashSet* jarEntries; // the archive's entries; null for a directory or the image
    int32_t jarFile;     // host descriptor of the open archive, -1 when none
    int32_t jarEntryCount;
    uint32_t frameSentinel; // ends the frame chain of every thread of the program
    MethodRecord* mainMethod;
    int32_t hasAppletLibrary;
    void* appletModule;
};

extern ProgramRecord vmPrograms[kProgramSlots];
extern int programCount;
extern int bootLibraryCount;
extern int pendingStopIndex;
extern int32_t pendingExitValue;
// Library programs in the table: the quick forms then check for classes they replace.
extern int vmLibraryPrograms;

inline int programIndex(const ProgramRecord* p) {
    return int(p - vmPrograms);
}
// The program whose classes the loader sees: the one being started, else the current
// thread's.
ProgramRecord* loaderProgram();

void MV_programTableInit();
// Slot number, or -25 (no slot), -17 (no memory), -12 (class path unreadable), -9 (main class
// or main missing). The main thread is stored in *mainThread.
int MV_programStart(int threadCount, const char* classPath, const char* sameArchive,
                    const char* mainClass, Ref args, ThreadRecord** mainThread, int type);
int MV_loadSystemLibrary(int threadCount, const char* classPath, const char* sameArchive,
                         const char* mainClass, Ref args, int type);

ThreadRecord* MV_threadAlloc(ProgramRecord* program);
void MV_threadFree(ThreadRecord* thread);

// Exit, first phase, of program n and of every program above it.
void MV_commProgramExit(int n, int32_t exitValue);
// Exit of the current thread's program; continues with the next thread.
[[noreturn]] void MV_programExitCurrent(int32_t exitValue);
// The same for a given program (a thread that ended is no longer current).
[[noreturn]] void MV_programExitCurrentOf(ProgramRecord* program, int32_t exitValue);
int MV_programExit(int n, int32_t exitValue);

// pSpaceTop as the program table leaves it: what a restart point gives back scratch to.
uint32_t programScratchTop();
// Boot: the heap is laid out, no program holds scratch yet.
void programNoteScratchTop();
