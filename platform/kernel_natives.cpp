// Natives of org.kwis.msf.core.Kernel: the calling program's id, parent and rights; programs
// started, loaded and stopped from Java; the registry's names; the end of a pending stop.
#include <cstring>
#include <vector>

#include "platform/kernel.h"
#include "platform/kernel_internal.h"
#include "platform/lcdui_natives.h"
#include "platform/nenv.h"
#include "vm/heap.h"
#include "vm/program.h"
#include "vm/thread.h"

using namespace lcdui;

namespace {

// Java texts are read as at most 255 characters, byte for byte.
constexpr uint32_t kTextBytes = 256;

// A null reference reads as an empty text, so a caller that must tell the two apart tests the
// reference first, as mayStart does.
std::string javaText(Ref s) {
    char text[kTextBytes];
    return s ? rvk_stringToCString(s, text, sizeof text) : "";
}

void throwIllegalArgument() {
    throwNew("java/lang/IllegalArgumentException");
}

// The elements of a String[] argument (null: none), or false when it is no reference array.
bool referenceArray(Ref array, uint32_t* length) {
    *length = 0;
    if (!array) return true;
    // The header must be known to lie in the arena before its kind and length are read; the
    // elements are checked next, once the length is known.
    if (!arenaRefValid(array, kArrayHeaderBytes) ||
        headerKind(headerOf(array)) != KIND_REFERENCE_ARRAY) {
        return false;
    }
    const uint32_t n = arrayLength(array);
    // The byte count is formed in 64 bits and capped. With n = 0x40000000, 4 * n is 2^32, which
    // would wrap to 0 in 32 bits and let a huge length pass for an empty array.
    if (!arenaRefValid(array,
                       uint32_t(std::min<uint64_t>(kArrayHeaderBytes + 4ull * n, UINT32_MAX)))) {
        return false;
    }
    *length = n;
    return true;
}

// {first, args...}, or 0 with the OutOfMemoryError thrown. first may be 0 (a text to make).
Ref launcherArguments(const std::string& first, Ref args) {
    // Creating the array and the string may collect, and the popped argument slots are no longer
    // roots, so volatile keeps the reference in a local across those calls.
    volatile Ref source = args;
    uint32_t n = 0;
    // One slot is added for the class name, so n may be at most 2147483646 for n + 1 to fit an
    // int32_t.
    if (!referenceArray(source, &n) || n > uint32_t(INT32_MAX - 1)) {
        throwIllegalArgument();
        return 0;
    }
    volatile Ref array = kernel::newStringArray(int32_t(n + 1));
    // The string is made only if the array exists, so the one test of name below covers both
    // allocations.
    Ref name = array ? rvk_newString(first.data(), int32_t(first.size())) : 0;
    if (!name) {
        throwPreallocated(PRE_OUT_OF_MEMORY);
        return 0;
    }
    // The given arguments move up by one: class "Foo" with {"a", "b"} becomes {"Foo", "a", "b"}.
    kernel::setElement(array, 0, name);
    for (uint32_t i = 0; i < n; i++)
        kernel::setElement(array, int32_t(i + 1), arrayElements<uint32_t>(source)[i]);
    return array;
}

// The start natives' first steps: -9999 while a stop is pending, and a null text is
// malformed. False when the native has answered.
bool mayStart(Ref text) {
    // This test comes first, so even a null text answers -9999 and throws nothing while a stop is
    // pending.
    if (kernel::stopPending()) {
        nativePush(uint32_t(kStopPendingAnswer));
        return false;
    }
    if (!text) {
        throwIllegalArgument();
        return false;
    }
    return true;
}

// Parses a Java exec string; false with IllegalArgumentException thrown.
bool javaExecString(Ref text, ExecStringUse use, ExecString* out) {
    const std::string bytes = javaText(text);
    // A malformed string and a bad path end in the same exception here, while MC_kernelExecute
    // tells them apart as -9 and -12.
    if (parseExecString(bytes.c_str(), bytes.size(), use, out) != ExecStringError::kNone) {
        throwIllegalArgument();
        return false;
    }
    return true;
}

} // namespace

// The id is the program's slot index, the same number that stop0 takes; -1 when no program is
// current.
HM_NATIVE(Java_org_kwis_msf_core_Kernel_getPrgID) {
    const ProgramRecord* p = currentProgram();
    nativePush(uint32_t(p ? programIndex(p) : -1));
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_getParentPrgID) {
    const ProgramRecord* p = currentProgram();
    nativePush(uint32_t(p ? int32_t(p->parent) : -1));
}

// A program without an environment has no rights, so it reads as 0.
HM_NATIVE(Java_org_kwis_msf_core_Kernel_getAccessLevel) {
    const ProgramRecord* p = currentProgram();
    nativePush(p && p->env ? p->env->rights : 0);
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_getAMID) {
    nativePush(uint32_t(bootLibraryCount));
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_finalResourceFree) {
    NativeArgs a(1, false);
    const int32_t id = a.i(0);
    // The index is read once, before MV_commProgramStopEnd, so the answer is the stop pending on
    // entry. An id that does not match ends nothing but still gets that answer.
    const int32_t pending = pendingStopIndex;
    if (pending != kNoPendingStop && id == pending) {
        MV_commProgramStopEnd();
    }
    nativePush(uint32_t(pending));
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_execute0) {
    NativeArgs a(2, false);
    const Ref text = a.ref(0), args = a.ref(1);
    if (!mayStart(text)) return;
    ExecString e;
    if (!javaExecString(text, ExecStringUse::kExecute, &e)) return;
    Ref array = launcherArguments(e.className, args);
    // launcherArguments has already thrown, so the native leaves without pushing a result.
    if (!array) return;
    ThreadRecord* main = nullptr;
    nativePush(uint32_t(MV_programStart(e.threads, e.path.c_str(), nullptr, kJletLauncherClass,
                                        array, &main, e.type)));
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_mExecute0) {
    NativeArgs a(2, false);
    const Ref cls = a.ref(0), args = a.ref(1);
    if (!mayStart(cls)) return;
    const std::string name = javaText(cls);
    Ref array = launcherArguments(name, args);
    if (!array) return;
    const ProgramRecord* caller = currentProgram();
    ThreadRecord* main = nullptr;
    // There is no exec string to give a path or a thread count: the path is null, the class name
    // is passed in its place, and the capacity is the caller's, or 4 without a caller.
    nativePush(uint32_t(MV_programStart(caller ? caller->threadCapacity : 4, nullptr, name.c_str(),
                                        kJletLauncherClass, array, &main, PRGTYPE_JAVAAPP)));
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_load0) {
    NativeArgs a(2, false);
    const Ref text = a.ref(0), args = a.ref(1);
    if (!mayStart(text)) return;
    ExecString e;
    if (!javaExecString(text, ExecStringUse::kLoad, &e)) return;
    // Without a class the library runs nothing of its own.
    Ref array = 0;
    // The parser lets the class be empty for a load only. "305:/W/lib.jar" gives type 3, 5 threads
    // and no class, so array stays 0, args is ignored and no launcher class is passed below.
    if (!e.className.empty() && !(array = launcherArguments(e.className, args))) return;
    nativePush(uint32_t(MV_programLoadLibrary(e.threads, e.path.c_str(), nullptr,
                                              e.className.empty() ? nullptr : kJletLauncherClass,
                                              array, e.type)));
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_mLoad0) {
    NativeArgs a(2, false);
    const Ref text = a.ref(0), args = a.ref(1);
    if (!mayStart(text)) return;
    const std::string same = javaText(text);
    // Unlike load0, args goes through as it came, without a class name put in front, since no
    // launcher will take it off.
    nativePush(
        uint32_t(MV_programLoadLibrary(0, nullptr, same.c_str(), nullptr, args, PRGTYPE_JAVADLL)));
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_stop0) {
    NativeArgs a(2, false);
    const int32_t id = a.i(0), exitValue = a.i(1);
    const ProgramRecord* caller = currentProgram();
    // This must come before isLibrary, which indexes the program table without checking the id.
    if (!caller || !kernel::programRunning(id)) {
        throwIllegalArgument();
        return;
    }
    // A program may stop itself and programs in higher slots: for caller 3, id 2 is refused while
    // 3 and 4 pass. MC_kernelStopProgram also refuses the caller's own id.
    if (id < programIndex(caller) || kernel::isLibrary(id)) {
        throwNew("java/lang/SecurityException");
        return;
    }
    MV_programExit(id, exitValue);
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_getPrgName) {
    char name[kTextBytes];
    // Any negative answer leads to the path, including a malformed registry or a name too long for
    // the buffer.
    if (exeInfoProgramName(name, sizeof name) < 0) {
        // No registry to name it: the program's path, as for a program the registry lacks.
        const ProgramRecord* p = currentProgram();
        std::strncpy(name, p ? p->path : "", sizeof name - 1);
        // strncpy writes no NUL when the path has 255 bytes or more.
        name[sizeof name - 1] = 0;
    }
    Ref s = MN_newStringFromKSC5601(name, int32_t(std::strlen(name)));
    if (!s) {
        throwPreallocated(PRE_OUT_OF_MEMORY);
        return;
    }
    nativePush(s);
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_getExecNames) {
    NativeArgs a(3, false);
    const Ref keys[3] = {a.ref(0), a.ref(1), a.ref(2)};
    constexpr int32_t kMaxNames = 30;
    // The keys in KS C 5601; one too long for its buffer matches no text.
    char text[3][256];
    const char* key[3] = {};
    bool matchable = true;
    for (int i = 0; i < 3; i++) {
        if (!keys[i]) continue;
        const int32_t room = i == 0 ? 256 : 128;
        // After one key fails, the later ones are not converted and their buffers stay unset. The
        // loop below therefore tests matchable before it lets entryMatches read any key.
        matchable = matchable && MN_stringToKSC5601(keys[i], text[i], room) >= 0;
        key[i] = text[i];
    }
    std::vector<uint8_t> bytes;
    std::vector<ExeInfoEntry> entries;
    // The limit here is the free heap, not the 3072 bytes that the C functions allow.
    if (kernel::readExeInfo(heapFreeBytes(), &bytes) < 0 ||
        !parseExeInfo(bytes.data(), bytes.size(), &entries)) {
        // A registry that cannot be read or parsed answers null, whereas one without a match
        // answers an empty array.
        nativePush(0);
        return;
    }
    // These point into entries, which must stay unchanged until the strings have been made.
    std::vector<const std::string*> found;
    for (const ExeInfoEntry& e : entries) {
        if (matchable && found.size() < size_t(kMaxNames) &&
            kernel::entryMatches(e, key[0], key[1], key[2])) {
            found.push_back(&e.text[4]);
        }
    }
    // The array has to survive the string allocations in the loop, hence volatile.
    volatile Ref array = kernel::newStringArray(int32_t(found.size()));
    if (!array) {
        throwPreallocated(PRE_OUT_OF_MEMORY);
        return;
    }
    for (size_t i = 0; i < found.size(); i++) {
        Ref s = MN_newStringFromKSC5601(found[i]->data(), int32_t(found[i]->size()));
        if (!s) {
            throwPreallocated(PRE_OUT_OF_MEMORY);
            return;
        }
        // Storing each string at once makes it reachable through the array before the next
        // allocation can collect.
        kernel::setElement(array, int32_t(i), s);
    }
    nativePush(array);
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_getPrgInfo) {
    int32_t n = 0;
    // Counting and filling must use the same test, or the second loop would write past the array.
    for (int i = 0; i < programCount; i++) n += vmPrograms[i].classArea ? 1 : 0;
    Ref array = rvk_newArray(primitiveArrayClasses[kIntArray], n);
    if (!array) {
        throwPreallocated(PRE_OUT_OF_MEMORY);
        return;
    }
    int32_t* types = arrayElements<int32_t>(array);
    for (int i = 0; i < programCount; i++) {
        // Free slots are skipped, so a position is not an id: with slots 0 and 2 in use, element 1
        // is the type of slot 2.
        if (vmPrograms[i].classArea) *types++ = vmPrograms[i].type;
    }
    nativePush(array);
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_letThrowExceptionWhenProgramExit) {
    // The flag is set on the calling thread alone; the answer is -1 either way.
    if (vmCurrentThread) vmCurrentThread->flags |= THREAD_THROW_ON_EXIT;
    nativePush(uint32_t(-1));
}
