// The kernel of the applet API and of org.kwis.msf.core.Kernel: programs started from exec
// strings, stopped and ended; the registry "/W/exe_info"; shared buffers; the system
// properties with the rights that guard them. Everything here runs on the VM thread and acts
// for the current program.
//
// An exec string names a program to start: a type digit, two digits of thread capacity, the
// Jlet class (at most 127 characters), ':' and the JAR path, which must be a handset path
// ("/W/..." without ".."). Such a program runs the launcher org.kwis.msp.lcdui.Main with the
// class as its first argument; its rights come from its own "__env__".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "clet.h"
#include "vm/object.h"

inline constexpr const char* kJletLauncherClass = "org.kwis.msp.lcdui.Main";
// What the start natives answer while a stop is pending.
inline constexpr int32_t kStopPendingAnswer = -9999;

// --- exec strings ----------------------------------------------------------------------------

struct ExecString {
    int type = 0;    // the digit's value
    int threads = 0; // already raised to the minimum
    std::string className;
    std::string path;
};
enum class ExecStringUse { kExecute, kLoad };
enum class ExecStringError { kNone, kMalformed, kBadPath };
// Parses the first `length` bytes of text (a NUL ends it earlier).
ExecStringError parseExecString(const char* text, size_t length, ExecStringUse use,
                                ExecString* out);

// --- the registry "/W/exe_info" --------------------------------------------------------------

// Files above this size are refused by the C functions (-6).
inline constexpr int64_t kExeInfoMaxBytes = 3072;

// One entry's five texts as they lie in the file (each without its NUL).
struct ExeInfoEntry {
    std::string text[5];
};
// The entries of a registry image; false when a length runs past the end.
bool parseExeInfo(const uint8_t* bytes, size_t size, std::vector<ExeInfoEntry>* entries);

// --- the C functions of nEnv -----------------------------------------------------------------

int32_t MC_kernelExecute(const char* execString, int32_t argc, ...);
int32_t MC_kernelStub();
void MC_kernelExit(int32_t exitValue);
int32_t MC_kernelStopProgram(int32_t programId);
int32_t MC_kernelGetExecNames(const char* key2, const char* key3, const char* key4, char* buffer,
                              int32_t size);
MCRef MC_kernelCreateSharedBuf(const char* name, int32_t size);
MCRef MC_kernelGetSharedBuf(const char* name);
MCRef MC_kernelResizeSharedBuf(MCRef buffer, int32_t size);
int32_t MC_kernelGetSharedBufSize(MCRef buffer);
int32_t MC_kernelGetProgramName(char* buffer, int32_t size);
int32_t MC_kernelGetSystemProperty(const char* key, char* buffer, int32_t size);
int32_t MC_kernelSetSystemProperty(const char* key, const char* value);

// The name of the current program: text 2 of the first registry entry whose exec string's
// path is the program's, else the program's path. 0, -12 no registry, -6 over 3072 bytes, -9 a
// malformed registry, -18 when the text and its NUL do not fit.
int32_t exeInfoProgramName(char* buffer, int32_t size);

// --- shared buffers --------------------------------------------------------------------------

// Drops the caller's use of a shared buffer; an entry left without users is free. 0, -9 when
// the array is not a shared buffer, 0 for null.
int32_t releaseSharedBuf(MCRef buffer);
// A program has ended: its use of every entry goes, entries left without users are free.
void releaseProgramSharedBufs(int programIndex);

// --- the rights of the configuration values --------------------------------------------------

// The right a program needs to read or to write the value of a key (the exact bytes looked
// up); 0 when none is needed.
uint32_t propertyReadRight(const char* key);
uint32_t propertyWriteRight(const char* key);
