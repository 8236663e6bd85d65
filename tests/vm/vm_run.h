// Runs Java programs on the VM inside the test process: boot over the built-in image, then
// the interpreter until the VM is left, with the console captured.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct VmRunOptions {
    std::string classPath; // a directory of class files; empty: the image alone
    std::string mainClass;
    std::string arguments;
    uint32_t heapBytes = 512 * 1024;
    // Runs on the VM thread after the boot, before the interpreter (start more programs,
    // bind test natives).
    std::function<void()> beforeRun;
};

struct VmRunResult {
    bool booted = false;
    int interpretResult = -1;
    int exitStatus = -1; // vmExitStatus() once the VM has ended
    std::string console; // everything the VM and the programs printed, as UTF-8
};

VmRunResult runVm(const VmRunOptions& options);

// The console without the VM's own diagnostics: what the programs printed with println.
std::string programOutput(const std::string& console);

// Binds a native method of a loaded class to a function (test natives).
using TestNative = void (*)();
bool bindTestNative(const char* className, const char* key, TestNative function);
struct TestNativeBinding {
    const char* key;
    TestNative function;
};
// Binds several natives of one class; answers the keys of those that cannot be bound.
std::string bindTestNatives(const char* className,
                            std::initializer_list<TestNativeBinding> natives);

// Runs fn on the VM thread as `thread` (another program's, say): its registers are the live
// ones while fn runs, the caller's again afterwards. Making a thread current without its
// registers would let a collection save the caller's stack as that thread's.
struct ThreadRecord;
void runAsThread(ThreadRecord* thread, const std::function<void()>& fn);

// Calls fn on a host thread once the console of the next runVm holds `marker` `count` times
// (posting handset events while the VM runs). runVm waits for these threads.
void whenConsoleShows(const std::string& marker, int count, std::function<void()> fn);

std::string readTextFile(const std::string& path);

// Test natives of a system program that runs others and waits for their end: ()Z whether a
// stop waits for its confirmation, (I)Z whether a program slot is still loaded.
void testNativeStopPending();
void testNativeProgramRunning();
