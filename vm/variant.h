// What sets the older build Evalemu apart from Handemu. One set of sources: each program's
// main picks its descriptor before emulatorMain, and the code that differs reads it.
#pragma once

#include <cstdint>

struct BuildVariant {
    const char* product; // captions and the application name
    // Handset root and its folder in the current directory; whether start-up makes the
    // handset directories.
    const char* handsetRoot;
    const char* rootFolder;
    bool makeHandsetDirectories;
    const char* builtinProgram; // the name of a built-in program
    uint32_t envRecordSize;     // "__env__"
    uint32_t envSharedOffset;   // the shared-directory text in it
    int32_t archiveOpenFailure; // a program whose archive cannot be opened
    int32_t programTableFull;
    // The system event ring: its words, and whether every event takes four words.
    uint32_t eventRingWords;
    bool fixedEventLength;
    // Request bits beyond 0x10, 8, 4, 2 and 1 (0x4000 wake, 0x80 suspension, 0x20 timed out).
    bool extendedRequests;
    bool traceThrows;          // "\nExeption" lines, stack dumps and "CATCHED BY"
    bool strictMonitors;       // IllegalMonitorStateException without a lock record
    bool deferredProgramExit;  // event (-3, 200) and Kernel.finalResourceFree
    bool linkedLibraryNatives; // natives also from the linked library programs' libraries
    bool askSetnEnv;           // a Clet library must export __setnEnv
    bool maxMemoryCounter;     // osDepGetMaxMemoryUsed keeps a peak
    const char* versionText;   // "vk.version"
    bool olderDoubleText;      // Double's 20-digit texts and the host's parsing
    bool fullScreenFirstFlush; // the first flush after boot sends the whole screen
    bool dashedTwoOnTwoOff;    // the dotted stroke: two on, two off (else one on, one off)
    bool maskMsbFirst;         // 1-bit masks start at the most significant bit
    bool filePathLimit;        // the 38-character names and answer -11
    const char* defaultClassPath;
    const char* defaultJlet;
    const char* launcherClass; // the applet table's program start
    bool mapFlushDisplay;      // MC_grpFlushLcd hands display + 1 to the frame buffer
};

extern const BuildVariant kMainBuild;
extern const BuildVariant kOlderBuild;

// The running program's descriptor; the main build's until a main selects another.
const BuildVariant& buildVariant();
void selectBuildVariant(const BuildVariant& variant);
