// Emulator start-up: the command line, the settings that the rest of the system reads, the
// window-ready handshake between the window thread and the VM thread, and the process's end.
#pragma once

#include <cstdint>
#include <string>

// emulatorExit, the process's end, is the console's.
#include "handset/services/console.h"
#include "vm/osdep.h"

// Written during start-up (command line, launcher, skin) before the window is ready; read by
// the VM thread after it. Nothing writes them once the VM runs.
struct StartupSettings {
    std::string classPath;      // the first program's JAR; empty: none
    std::string mainClass;      // empty: none given
    std::string argumentText;   // the program's arguments joined by single blanks
    int32_t heapSize = 524288;  // bytes
    bool heapSizeGiven = false; // the skin's MEMORY then does not apply
    bool launcherMode = false;  // fewer than two arguments: the launcher asks
    std::string skinPath = "./WIPISkines/default.skin";
    uint32_t timerPeriod = 1; // ms, smallest delay of the system timer
    uint32_t maxTimerPeriod = 1000000;
};

StartupSettings& startupSettings();

constexpr int32_t kHeapMinBytes = 92160; // 90 KB
constexpr int32_t kHeapMaxKb = kOsDepMaxHeapBytes / 1024;
constexpr size_t kArgumentTextMax = 255;
constexpr size_t kSkinPathMax = 255;
constexpr size_t kVmThreadStackBytes = 32u << 20;

enum class CmdlineStatus {
    Ok,
    Launcher,
    HeapTooSmall,
    HeapTooLarge,
    NoMainClass,
    ArgumentsTooLong,
    SkinPathTooLong,
};

struct CmdlineResult {
    CmdlineStatus status = CmdlineStatus::Ok;
    bool hasDll = false;
    std::string dllName; // the first "-DLL=" text
};

// The leading decimal number of a text (optional sign, digits; none gives 0), saturated at
// the int32 range, so that a size made from it in 64 bits never wraps into range.
int64_t leadingDecimal(const char* text);

// Index of the main class: the first argument from 1 on that does not begin with '-'
// ("-classpath" takes the next argument as the class path), or argc.
int cmdlineScanOptions(int argc, char** argv, StartupSettings& settings);
// Reads the command line into settings without acting on it: no output, nothing loaded.
CmdlineResult cmdlineRead(int argc, char** argv, StartupSettings& settings);
// Prints the console text for a refused command line.
void cmdlinePrintError(CmdlineStatus status);

// The program entry and the window thread's body (run on the process's first thread). The
// process's status is the VM's (vmExitStatus) when the VM ends it.
int emulatorMain(int argc, char** argv);
int uiThreadMain(const char* argv0);

// Window-ready handshake: the window thread sets the flag once the handset window is shown;
// the VM thread waits for it before it boots.
void startupSetWindowReady();
void startupWaitWindowReady();
