/*
 * Boots the VM, boots it again from saved start texts, and ends it. Each boot resets the
 * subsystems in a fixed order, starts the listed library programs, then starts the first program
 * and makes its thread ready to run. Two exceptions carry control out: VmBootFailed unwinds to
 * rvk_boot while vmBooting is 1, and VmRestart unwinds to the interpreter afterwards. The fatal
 * handler, rvk_stop and rvk_exit therefore all look at vmBooting first.
 */
#include "vm/boot.h"

#include <cstring>
#include <string>
#include <vector>

#include "handset/services/fs.h"
#include "vm/async.h"
#include "vm/class_table.h"
#include "vm/fatal.h"
#include "vm/heap.h"
#include "vm/interned_names.h"
#include "vm/interp.h"
#include "vm/interp_slow.h"
#include "vm/java_string.h"
#include "vm/monitor.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/thread.h"
#include "vm/timer.h"
#include "vm/vm_hooks.h"

// The class image of the program, when it links one (tests may set vmClassImage themselves).
const ClassImage& builtinClassImage() __attribute__((weak));

int vmBooting = 0;

namespace {

// Static copies, so that rvk_restart can boot again without the caller's strings.
char startClassPath[kStartClassPathBytes];
char startMainClass[kStartMainClassBytes];
char startArguments[kStartArgumentBytes];
int32_t exitStatus = 0;

void copyText(char* buffer, size_t size, const char* text) {
    // strncpy writes no NUL when the text fills the space, hence the explicit last byte: a buffer
    // of 256 keeps at most 255 characters. A null text becomes an empty one.
    std::strncpy(buffer, text ? text : "", size - 1);
    buffer[size - 1] = 0;
}

[[noreturn]] void failBoot() {
    throw VmBootFailed{};
}

// During a boot every code just fails the boot. Later the error ends only the current program, or
// the whole VM when no program's thread is running.
void vmFatal(int code) {
    if (vmBooting) {
        failBoot();
    }
    if (code == FATAL_OUT_OF_MEMORY) {
        osDepPrintf("out of memory!!!");
    } else if (code == FATAL_GC_STACK_OVERFLOW) {
        osDepPrintf("gc op stack overflow!!!");
    }
    if (!vmCurrentThread || vmCurrentThread == &vmIdleThread || !vmCurrentThread->program) {
        rvk_exit(code); // nothing runs that could be ended alone
    }
    MV_programExitCurrent(code);
}

void startLibrary(const SysLibraryEntry& entry, void*) {
    Ref args = 0;
    if (entry.mainClass) {
        args = rvk_makeArgs(entry.arguments ? entry.arguments : "");
    }
    MV_loadSystemLibrary(4, entry.path, nullptr, entry.mainClass, args, PRGTYPE_JAVASYSDLL);
}

} // namespace

void vmRestartInterpreter(int code) {
    throw VmRestart{code};
}

// Layout: a count byte, then for each entry a skipped field, the path, the main class and the
// arguments, each behind its length byte. The bytes 01 00 03 61 62 00 00 00 give one entry with
// path "ab" and no main class. Bad data stops the parse, but entries before it have already been
// started.
void parseSysDllInfo(const uint8_t* bytes, int32_t length,
                     void (*start)(const SysLibraryEntry& entry, void* context), void* context) {
    int32_t pos = 0;
    // A length field: one signed byte; false when it is negative or runs past the end.
    auto field = [&](int32_t* size) {
        // The test also catches a position that the skipped argument length has moved past the
        // end.
        if (pos >= length) {
            return false;
        }
        *size = int8_t(bytes[pos++]);
        return *size >= 0 && *size <= length - pos;
    };
    // A text of the given length whose last byte is its NUL.
    auto text = [&](int32_t size) {
        std::string s(reinterpret_cast<const char*>(bytes + pos), size_t(size));
        pos += size;
        return s.substr(0, s.find('\0'));
    };
    int32_t count = 0;
    if (!field(&count)) {
        return;
    }
    for (int32_t i = 0; i < count; i++) {
        int32_t size = 0;
        if (!field(&size)) {
            return;
        }
        pos += size;
        if (!field(&size)) {
            return;
        }
        // The entry points into these local strings, so start must copy whatever it wants to keep.
        std::string path = text(size);
        if (!field(&size)) {
            return;
        }
        if (size == 0) {
            pos++; // the argument length is not read
            start(SysLibraryEntry{path.c_str(), nullptr, nullptr}, context);
            continue;
        }
        std::string mainClass = text(size);
        if (!field(&size)) {
            return;
        }
        std::string arguments = text(size);
        start(SysLibraryEntry{path.c_str(), mainClass.c_str(), arguments.c_str()}, context);
    }
}

// A missing, oversized or short-read list means no library programs; it does not fail the boot.
void MV_loadSystemLibraries() {
    int32_t fd = MH_fsOpen("/W/sys_dll_info", MH_FS_READ);
    if (fd < 0) {
        return;
    }
    int32_t length = MH_fsSeek(fd, 0, 2);
    if (length < 0 || length > 1536 || MH_fsSeek(fd, 0, 0) != 0) {
        MH_fsClose(fd);
        return;
    }
    std::vector<uint8_t> bytes(size_t(length) + 1);
    int32_t got = length > 0 ? MH_fsRead(fd, bytes.data(), length) : 0;
    MH_fsClose(fd);
    if (got != length) {
        return;
    }
    parseSysDllInfo(bytes.data(), length, startLibrary, nullptr);
}

bool rvk_boot(const char* classPath, const char* mainClass, const char* argumentLine, int threads) {
    int cStackMarker = 0;
    vmCStackTop = reinterpret_cast<uintptr_t>(&cStackMarker);
    threadRingReset();
    // Installed ahead of the boot steps, so that a fatal error in one of them reaches vmFatal and
    // becomes VmBootFailed.
    setFatalHandler(vmFatal);
    try {
        vmBooting = 1;
        // A re-boot comes from a thread whose record goes with the old heap: nothing of the
        // boot (collections, library programs) may take it for the running one.
        vmCurrentThread = &vmIdleThread;
        MV_programTableInit();
        osDepStart();
        if (vmHooks.bootBegin) vmHooks.bootBegin();
        gtimer_reset();
        lockInit();
        sysEventRingInit();
        methodTableReset();
        interpreterCachesFlush();
        rvk_heapInit();
        internInit(vmClassImage ? vmClassImage->names : nullptr,
                   vmClassImage ? vmClassImage->keys : nullptr);
        rvk_classInit();
        programNoteScratchTop();
        gthread_init();
        MN_asyncInit();
        if (vmHooks.bootReady) vmHooks.bootReady();
        MV_loadSystemLibraries();
        // The first program starts from the idle thread, whatever the library programs left as
        // current.
        vmCurrentThread = &vmIdleThread;
        Ref args = rvk_makeArgs(argumentLine);
        // MV_programStart receives the address of vmCurrentThread; the register load and the time
        // slice below use the thread found there.
        if (!args || MV_programStart(threads, classPath, nullptr, mainClass, args, &vmCurrentThread,
                                     PRGTYPE_JAVAAPP) < 0) {
            vmCurrentThread = &vmIdleThread;
            vmBooting = 0;
            return false;
        }
        gthread_loadRegisters(vmCurrentThread);
        // The first program's thread gets its time slice from the start, so that threads
        // it starts share the VM even before it first blocks.
        gthread_armSlice(vmCurrentThread);
        osDepStarted();
        vmBooting = 0;
        return true;
    } catch (const VmBootFailed&) {
        vmCurrentThread = &vmIdleThread;
        vmBooting = 0;
        return false;
    }
}

int rvk_start(const char* classPath, const char* mainClass, const char* argumentLine) {
    // The function is a weak symbol: its address is null when the program links no class image. An
    // image that was set beforehand is kept.
    if (!vmClassImage && builtinClassImage) {
        vmClassImage = &builtinClassImage();
    }
    copyText(startClassPath, sizeof startClassPath, classPath);
    copyText(startMainClass, sizeof startMainClass, mainClass);
    copyText(startArguments, sizeof startArguments, argumentLine);
    bool booted = rvk_boot(startClassPath, startMainClass, startArguments, 20);
    exitStatus = booted ? 0 : 1;
    return booted ? 1 : 0;
}

void rvk_restart() {
    bool booted = rvk_boot(startClassPath, startMainClass, startArguments, 20);
    exitStatus = booted ? 0 : 1;
    vmRestartInterpreter(booted ? kRestartContinue : kRestartLeave);
}

void rvk_stop() {
    // A stop during boot skips osDepShutdown and only unwinds to rvk_boot, which then returns
    // false.
    if (vmBooting) {
        failBoot();
    }
    osDepShutdown();
    vmRestartInterpreter(kRestartLeave);
}

void rvk_exit(int code) {
    // During a boot the code is dropped, since rvk_start and rvk_restart set the status to 1 when
    // the boot fails.
    if (!vmBooting) {
        exitStatus = code;
    }
    rvk_stop();
}

int32_t vmExitStatus() {
    return exitStatus;
}
