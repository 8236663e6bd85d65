// Bringing the VM up and down: boot in its fixed order, the two restart points, stop,
// re-boot and the handling of fatal errors.
#pragma once

#include <cstdint>

// Start texts, kept for re-boots.
constexpr uint32_t kStartClassPathBytes = 256;
constexpr uint32_t kStartMainClassBytes = 256;
constexpr uint32_t kStartArgumentBytes = 448;

// 1 while rvk_boot runs: stops and fatal errors then make the boot fail.
extern int vmBooting;

// Copies the texts (longer ones are cut to their buffers) and boots with 20 threads; 1 when
// the first program's main thread is ready to run.
int rvk_start(const char* classPath, const char* mainClass, const char* argumentLine);
bool rvk_boot(const char* classPath, const char* mainClass, const char* argumentLine,
              int threadCount);
// Boots again from the start texts and continues the interpreter (or leaves it on failure).
[[noreturn]] void rvk_restart();
// Ends the VM: rvk_interpret returns 0.
[[noreturn]] void rvk_stop();
// Ends the VM with code as its exit status.
[[noreturn]] void rvk_exit(int code);
// How the VM last ended, for the process's status: the exit value of the program whose end
// stopped it (its System.exit value, 1 when its main thread ended by an exception and nothing
// called System.exit, 0 when its threads ended, a fatal code), or 1 when the boot failed.
int32_t vmExitStatus();
// Starts the library programs of "/W/sys_dll_info".
void MV_loadSystemLibraries();

// The interpreter's restart point. Code 2: continue with the thread that is now current;
// code 3: leave the interpreter. Only code that the interpreter called may use it.
struct VmRestart {
    int code;
};
constexpr int kRestartContinue = 2;
constexpr int kRestartLeave = 3;
[[noreturn]] void vmRestartInterpreter(int code);
// The boot's restart point: the boot fails.
struct VmBootFailed {};

// Parses the library list's bytes and calls start for every entry; exposed for tests.
struct SysLibraryEntry {
    const char* path;
    const char* mainClass; // null: none
    const char* arguments; // null: none
};
void parseSysDllInfo(const uint8_t* bytes, int32_t length,
                     void (*start)(const SysLibraryEntry& entry, void* context), void* context);
