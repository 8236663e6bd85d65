/*
 * Builds the table of function pointers through which C programs reach the VM and the platform's
 * services. Many slots point straight at functions of other modules; adapters here stand where the
 * public header's types differ from the VM's, and their casts rely on the layout assertions below.
 * A second route leads from a finder in the table through MN_getInterface to mnInterface, which
 * offers many of the same helpers. Allocation may move objects, so references needed afterwards
 * wait in volatile locals and raw pointers are taken late. Behind the table lies hostRecord, which
 * lets the host turn references and event numbers into pointers.
 */
#include "platform/nenv.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include "graphics/capi/capi.h"
#include "graphics/gfx.h"
#include "handset/services/ksc5601.h"
#include "handset/services/lcd.h"
#include "platform/area_files.h"
#include "platform/database.h"
#include "platform/dns_lookup.h"
#include "platform/event_queue.h"
#include "platform/http_client.h"
#include "platform/ime.h"
#include "platform/messages.h"
#include "platform/kernel.h"
#include "platform/media.h"
#include "platform/net_api.h"
#include "platform/serial_api.h"
#include "platform/socket_desc.h"
#include "vm/class_table.h"
#include "vm/exception.h"
#include "vm/gc.h"
#include "vm/heap.h"
#include "vm/interp.h"
#include "vm/jar_resource.h"
#include "vm/java_string.h"
#include "vm/loader.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/resolve.h"
#include "vm/thread.h"
#include "vm/timer.h"

// The Clet's timer record is the VM's, seen through the public header.
static_assert(offsetof(MCTimer, next) == offsetof(TimerRecord, next));
// Timers are passed between the two types by reinterpret_cast, so each field must sit at the same
// offset in both. If one side gains or moves a field, the build stops here instead of timers being
// corrupted at run time.
static_assert(offsetof(MCTimer, callback) == offsetof(TimerRecord, callback));
static_assert(offsetof(MCTimer, due) == offsetof(TimerRecord, due));
static_assert(offsetof(MCTimer, param) == offsetof(AppletTimer, param));
// From param on, the fields belong to AppletTimer rather than its TimerRecord part, and two have
// other names: program is owner, and cb is cletCallback.
static_assert(offsetof(MCTimer, program) == offsetof(AppletTimer, owner));
static_assert(offsetof(MCTimer, cb) == offsetof(AppletTimer, cletCallback));
static_assert(sizeof(MCTimer) == sizeof(AppletTimer));
// The table must be nothing but pointers without padding, so that slot n lies at n times the
// pointer size.
static_assert(sizeof(NEnv) == NENV_SLOT_COUNT * sizeof(void*));
// The host pointer has a fixed slot of its own past the table, so adding members before it in
// NEnvMemory would break whoever reads it there.
static_assert(offsetof(NEnvMemory, host) == NENV_HOST_SLOT * sizeof(void*));
// fileGetInfo hands the program's record straight to fileStatInArea, which fills it as a
// FileStatus; a smaller MCFileInfo would be overrun.
static_assert(sizeof(MCFileInfo) == sizeof(FileStatus));
static_assert(offsetof(MCFileInfo, creationTime) == offsetof(FileStatus, creationTime));
static_assert(offsetof(MCFileInfo, size) == offsetof(FileStatus, size));

namespace {

// MCClass is the public face of a ClassSlot: the pointer is the same, and only its type changes.
// classOf goes the other way.
ClassSlot* slotOf(MCClass* cls) {
    return reinterpret_cast<ClassSlot*>(cls);
}
MCClass* classOf(ClassSlot* cls) {
    return reinterpret_cast<MCClass*>(cls);
}

// Answers an index, not a record as the function of this name used in messages.cpp does. Without a
// thread or a program the answer is 0, so callers that must tell "none" apart look at the thread
// themselves, as parentProgramId does.
int currentProgram() {
    ProgramRecord* p = vmCurrentThread ? vmCurrentThread->program : nullptr;
    return p ? programIndex(p) : 0;
}

bool isArray(MCRef ref) {
    // The reference must have room for a whole array header before that header is read; a bad
    // reference is simply not an array.
    if (!arenaRefValid(ref, kArrayHeaderBytes)) {
        return false;
    }
    ObjectKind kind = headerKind(headerOf(ref));
    return kind == KIND_PRIMITIVE_ARRAY || kind == KIND_REFERENCE_ARRAY;
}

// A String of UCS-2 characters held outside the arena.
Ref newStringOfChars(const uint16_t* chars, int32_t count) {
    // Starts from an empty string and then swaps in a new value array and count, so the object is
    // a valid String at every allocation in between.
    Ref str = rvk_newString("", 0);
    if (!str) {
        return 0;
    }
    volatile Ref keep = str; // survives the array's allocation in a scanned local
    // This class must have two-byte elements, since the copy below writes uint16_t.
    Ref value = rvk_newArray(primitiveArrayClasses[5], count);
    str = keep;
    // The empty string made above is just dropped, and the collector can reclaim it.
    if (!value) {
        return 0;
    }
    std::copy_n(chars, count, arrayElements<uint16_t>(value));
    // Taken only after both allocations, because a body pointer from before could be stale.
    uint32_t* body = bodyOf(str);
    // Field offsets are in bytes and the body is indexed in words, with the header as word 0: a
    // field at byte offset 4 is body[2].
    body[1 + kStringValueOffset / 4] = value;
    body[1 + kStringCountOffset / 4] = uint32_t(count);
    return str;
}

// --- adapters from the VM's types to the header's ----------------------------------------

MCRef newArray(MCClass* arrayClass, int32_t length) {
    return rvk_newArray(slotOf(arrayClass), length);
}
MCRef newObject(MCClass* cls) {
    return rvk_newObject(slotOf(cls));
}
const char* findClass(MCClass** cls, const char* name) {
    // The loader writes to a local, so the caller's variable changes only on success. A null
    // answer means success; anything else is the error text.
    ClassSlot* found = nullptr;
    const char* error = rvk_loadClass(&found, name);
    if (!error) {
        *cls = classOf(found);
    }
    return error;
}
MCClass* getObjectClass(MCRef object) {
    // Reading the class of a bad reference would go astray, so such a reference gives null.
    return arenaRefValid(object) ? classOf(rvk_getClass(object)) : nullptr;
}
int32_t isInstanceOf(MCClass* cls, MCRef object) {
    // The class asked about comes first and the object's own class second, so an instance of a
    // subclass counts too. A null class or bad reference answers 0.
    return cls && arenaRefValid(object) && rvk_isAssignable(slotOf(cls), rvk_getClass(object));
}
MCField* findField(MCClass* cls, const char* key) {
    return reinterpret_cast<MCField*>(rvk_findField(slotOf(cls), key));
}
MCMethod* findMethod(MCClass* cls, const char* key) {
    return reinterpret_cast<MCMethod*>(rvk_findMethod(slotOf(cls), key));
}
const char* arrayClassOfClass(MCClass** arrayClass, MCClass* elementClass) {
    ClassSlot* out = nullptr;
    // Same contract as findClass: null for success, and the output is left alone on error.
    const char* error = arrayClassOf(&out, slotOf(elementClass));
    if (!error) {
        *arrayClass = classOf(out);
    }
    return error;
}
// The counts lie on the operand stack, the first dimension's deepest.
MCRef newMultiArrayOnStack(MCRef* result, MCClass* arrayClass, int32_t levels) {
    // The counts are read from where vmSp points at the time of the call, so the caller must have
    // pushed them before.
    return newMultiArray(result, slotOf(arrayClass), vmSp, levels);
}
// Holds a place in mnInterface where there is nothing to offer. Programs reach functions by
// position, so such a slot is filled rather than removed.
int32_t reservedZero() {
    return 0;
}
void reservedNothing() {}

// A program gets one of these one-function records from the table and calls its function to ask
// for an interface by name and version.
const MNInterfaceFinder interfaceFinder = {MN_getInterface};
const MNInterfaceFinder secureInterfaceFinder = {MN_getSecureInterface};
const MNInterfaceFinder* getInterfaceFinder() {
    return &interfaceFinder;
}
const MNInterfaceFinder* getSecureInterfaceFinder() {
    return &secureInterfaceFinder;
}

// The initialisers follow the field order of MNInterface, so an entry cannot be moved or dropped
// alone. The record is not const because its name stays null until MN_getInterface fills it in.
MNInterface mnInterface = {
    nullptr,
    {},
    rvk_newString,
    MN_getStringChars,
    MN_throwNew,
    MN_throwException,
    memCheckAlloc,
    memCheckCalloc,
    MN_getHeapMark,
    MN_releaseHeap,
    newObject,
    newArray,
    findClass,
    getObjectClass,
    isInstanceOf,
    MN_stringToKSC5601,
    MN_newStringFromKSC5601,
    reservedZero,
    findField,
    MN_markBillSocket,
    reservedNothing,
    reservedZero,
    findMethod,
    arrayClassOfClass,
    reservedZero,
    newMultiArrayOnStack,
};

void defTimer(MCTimer* timer, MC_TimerCB cb) {
    // The timer record is the program's own memory, used in place as an AppletTimer. The callback
    // travels as a plain pointer.
    rvk_defTimer(reinterpret_cast<AppletTimer*>(timer), reinterpret_cast<void*>(cb));
}
int32_t setTimer(MCTimer* timer, int64_t ms, void* param) {
    return rvk_setTimer(reinterpret_cast<AppletTimer*>(timer), ms, param);
}
void unsetTimer(MCTimer* timer) {
    rvk_unsetTimer(reinterpret_cast<AppletTimer*>(timer));
}
MCRef allocSysBytes(int32_t bytes) {
    // A negative size is refused before the cast, which would turn -1 into 4294967295. The block
    // is allocated under the current program's index.
    return bytes < 0 ? 0 : rvk_allocSysBytes(uint32_t(bytes), currentProgram());
}
void releaseSysObject(MCRef object) {
    // A bad reference is ignored, so releasing one does nothing.
    if (arenaRefValid(object)) {
        rvk_releaseSysObject(object);
    }
}

int32_t getResourceId(const char* name, int32_t* size) {
    if (!name) {
        return -12;
    }
    // Leading slashes are dropped, however many there are, so "//img/a.png" is looked up as
    // "img/a.png".
    while (*name == '/') {
        name++;
    }
    return MV_programOpenResource(name, size);
}
int32_t fileGetInfo(const char* name, MCFileInfo* info, int32_t area) {
    return fileStatInArea(name, reinterpret_cast<FileStatus*>(info), area);
}
// The display number is not used: there is one screen.
void grpRepaint(int32_t, int32_t x, int32_t y, int32_t w, int32_t h) {
    postRepaintEvent(x, y, w, h);
}
int32_t getJarResource(const char* name, int32_t* size) {
    ProgramRecord* p = vmCurrentThread ? vmCurrentThread->program : nullptr;
    Ref array = 0;
    // Without a current program the archive path is null, while the index passed is still 0 from
    // currentProgram.
    int32_t result = jarGetResourceArray(p ? p->appletArchivePath : nullptr, name, currentProgram(),
                                         &array, size);
    // Only 1 means that an array was made, and its reference is then returned as an integer.
    if (result == 1) {
        return int32_t(array);
    }
    // The code -2 is translated to -17 for C programs; other results pass through unchanged.
    return result == -2 ? -17 : result;
}

// The kernel's questions about programs and the heap, for the current program.
int32_t totalMemory() {
    return int32_t(heapSize());
}
int32_t freeMemory() {
    // Collecting first keeps garbage from counting as used memory. It also means that asking is
    // costly and may move objects, so raw pointers into arrays should be fetched again afterwards.
    rvk_gc();
    return int32_t(heapFreeBytes());
}
int32_t curProgramId() {
    return currentProgram();
}
int32_t parentProgramId() {
    ProgramRecord* p = vmCurrentThread ? vmCurrentThread->program : nullptr;
    // Here -1 stands for no program, since 0 is an index like the others.
    return p ? p->parent : -1;
}
int32_t appManagerId() {
    // The id is the number of boot libraries itself: with three of them the answer is 3.
    return bootLibraryCount;
}
int32_t programTypes(int32_t* types, int32_t bytes) {
    // The size is in bytes, not entries: four programs need 16, and 15 bytes hold only three whole
    // entries, which gives -18. Nothing is written in that case.
    if (!types || bytes < 0 || bytes / 4 < programCount) {
        return -18;
    }
    for (int i = 0; i < programCount; i++) {
        // A record without a class area is reported as type 0 instead of being skipped, so that
        // position i still means program i.
        types[i] = vmPrograms[i].classArea ? vmPrograms[i].type : 0;
    }
    return programCount;
}
int32_t accessLevel() {
    ProgramRecord* p = vmCurrentThread ? vmCurrentThread->program : nullptr;
    // A program that has no environment yet counts as having no rights.
    return p && p->env ? int32_t(p->env->rights) : 0;
}

// --- what the host adds past the table ------------------------------------------------------

void* hostData(MCRef ref) {
    // Two reserved references name the screen's frame buffer and its pixels. They are recognised
    // by value, before the array check, because their memory comes from the graphics and display
    // services rather than from an array.
    if (ref == kScreenFrameBufferRef) {
        return gfx_screen_frame_buffer();
    }
    if (ref == kScreenPixelsRef) {
        return MH_fbGetBuffer();
    }
    // Elements of any type come back as bytes, and null if the reference is no array. The pointer
    // goes stale once a collection moves the array.
    return isArray(ref) ? arrayElements<uint8_t>(ref) : nullptr;
}
MCTimer* hostTimerOfEvent(int32_t eventId) {
    return reinterpret_cast<MCTimer*>(rvk_timerOfEvent(eventId));
}
// Size and version come first, so a reader can check them before using the rest. The address of
// vmArena.base is given rather than its value, so the host sees the base as it is when it looks.
const NEnvHost hostRecord = {sizeof(NEnvHost), NENV_HOST_VERSION, &vmArena.base, hostData,
                             hostTimerOfEvent};

} // namespace

// --- the VM helpers --------------------------------------------------------------------------

void MN_throwException(MCRef exception, const char* message) {
    // Eight bytes cover the header and the first field, which is written below. Any reference that
    // fails this, including the 0 of a failed rvk_newThrowable, is replaced by the preallocated
    // out-of-memory exception.
    Ref e = exception && arenaRefValid(exception, 8) ? exception
                                                     : preallocatedExceptions[PRE_OUT_OF_MEMORY];
    if (message) {
        // The string's allocation may move the exception, so it waits in a volatile local and is
        // read back before it is used.
        volatile Ref keep = e;
        Ref text = rvk_newString(message, int32_t(std::strlen(message)));
        e = keep;
        // Without memory for the text the exception is thrown all the same, with its message field
        // untouched.
        if (text) {
            bodyOf(e)[1] = text; // Throwable's first field, its detail message
        }
    }
    rvk_throw(e);
}

void MN_throwNew(const char* className, const char* message) {
    // No check is needed on the new exception: MN_throwException substitutes the preallocated one
    // if creation failed.
    MN_throwException(rvk_newThrowable(className), message);
}

void* MN_getHeapMark() {
    // The mark is simply the address of the present scratch top; nothing is recorded, and
    // MN_releaseHeap judges it by range alone.
    return arenaAt(vmHeap.pSpaceTop);
}

int32_t MN_releaseHeap(void* mark) {
    auto* p = static_cast<uint8_t*>(mark);
    // Scratch grows down: a mark taken earlier lies at or above the top, and never above
    // what the program table itself keeps there.
    if (p < arenaAt(vmHeap.pSpaceTop) || p > arenaAt(programScratchTop())) {
        // A mark outside the range changes nothing. With the top at offset 800 and the program
        // table's limit at 1000, a mark at 900 is taken, while 700 and 1100 are refused.
        return 0;
    }
    // Moves the top back up to the mark, which frees in one step everything allocated on scratch
    // since it was taken.
    scratchRelease(arenaOffset(p));
    return 1;
}

int32_t MN_getArrayLength(MCRef array) {
    // Something that is not an array gives 0, the same answer as an empty array.
    return isArray(array) ? int32_t(arrayLength(array)) : 0;
}

char* MN_getStringChars(MCRef string, char* buffer, int32_t size) {
    // With no room even for a NUL, the buffer is handed back untouched.
    if (!buffer || size <= 0) {
        return buffer;
    }
    // Sixteen bytes are the header and the three words for value, offset and count. A bad
    // reference gives an empty text here, where MN_stringToKSC5601 gives -18.
    if (!arenaRefValid(string, 16)) {
        buffer[0] = 0;
        return buffer;
    }
    return rvk_stringToCString(string, buffer, uint32_t(size));
}

int32_t MN_stringToKSC5601(MCRef string, char* buffer, int32_t size) {
    if (!buffer || size <= 0 || !arenaRefValid(string, 16)) {
        return -18;
    }
    // The added 1 steps over the header word, so the byte offsets divided by 4 index the fields
    // directly.
    const uint32_t* fields = bodyOf(string) + 1;
    // A string may begin partway into its array: with an offset of 3, reading starts at the fourth
    // character.
    const uint16_t* chars =
        arrayElements<uint16_t>(fields[kStringValueOffset / 4]) + fields[kStringOffsetOffset / 4];
    int32_t count = int32_t(fields[kStringCountOffset / 4]);
    // The NUL needs its byte too: a text that fills the buffer is refused.
    int32_t n = ucs2StringToKsc5601(chars, count, reinterpret_cast<uint8_t*>(buffer), size - 1);
    // The converter was offered size - 1 bytes, so a 10-byte buffer takes at most 9 bytes of text.
    // Longer text is refused, not cut.
    if (n < 0) {
        return -18;
    }
    // The NUL always fits because of the byte held back, and it is not counted in the returned
    // length.
    buffer[n] = 0;
    return n;
}

MCRef MN_newStringFromKSC5601(const char* bytes, int32_t length) {
    if (!bytes || length < 0) {
        return 0;
    }
    // A character takes one or two bytes in KS C 5601, so there are never more characters than
    // bytes. The vector lies outside the arena, so the allocations in newStringOfChars cannot move
    // the text while it is being copied.
    std::vector<uint16_t> chars(size_t(length) + 1);
    int32_t count = ksc5601StringToUcs2(reinterpret_cast<const uint8_t*>(bytes), length,
                                        chars.data(), int32_t(chars.size()));
    // Bytes that cannot be converted give 0, the same answer as when memory runs out.
    return count < 0 ? 0 : newStringOfChars(chars.data(), count);
}

MNInterface* MN_getInterface(const char* name, int32_t major, int32_t minor) {
    if (!name || std::strcmp(name, MN_INTERFACE_NAME) != 0 || major > MN_INTERFACE_MAJOR ||
        minor > MN_INTERFACE_MINOR) {
        return nullptr;
    }
    // Filled in on each successful request; callers all receive the same shared record, not a
    // copy.
    mnInterface.name = MN_INTERFACE_NAME;
    return &mnInterface;
}

MNInterface* MN_getSecureInterface(const char*, int32_t, int32_t) {
    // No secure interface is offered: whatever name and version are asked for, the finder from the
    // table leads to this message and null.
    osDepPrintf("can't use a secure API !!!\n");
    return nullptr;
}

// --- the graphics and components ---------------------------------------------------------------

void cletApiStart() {
    // The graphics and component code reaches the event queue and the input method through these
    // hooks, so they must be set before it posts a repaint or passes on a key.
    capiHooks.postRepaint = postRepaintEvent;
    capiHooks.imeHandleKey = imeHandleKey;
    componentRegistryInit();
}

void cletApiFreeProgram(int programIndex) {
    // What a program holds in the graphics and component layer is tracked there by program index,
    // so this only passes the index on.
    capiFreeProgram(programIndex);
}

// --- the table -------------------------------------------------------------------------------

constinit NEnvMemory nEnvMemory = {
    {
        &vmSp,
        {
            MN_throwException,
            MN_throwNew,
            MN_getHeapMark,
            MN_releaseHeap,
            rvk_newString,
            MN_getArrayLength,
            memCheckAlloc,
            memCheckCalloc,
            newArray,
            MN_getStringChars,
            findClass,
            newObject,
            getInterfaceFinder,
            getSecureInterfaceFinder,
        },
        {
            osDepPrintf,
            std::sprintf,
            MC_kernelExecute,
            MC_kernelStub,
            MC_kernelStub,
            MC_kernelStub,
            MC_kernelExit,
            MC_kernelStopProgram,
            MC_kernelGetExecNames,
            defTimer,
            setTimer,
            unsetTimer,
            MC_kernelCreateSharedBuf,
            MC_kernelGetSharedBuf,
            MC_kernelResizeSharedBuf,
            MC_kernelGetSharedBufSize,
            allocSysBytes,
            releaseSysObject,
            totalMemory,
            freeMemory,
            curProgramId,
            parentProgramId,
            appManagerId,
            programTypes,
            accessLevel,
            MC_kernelGetProgramName,
            osDepCurrentTimeMillis,
            MC_kernelGetSystemProperty,
            MC_kernelSetSystemProperty,
            getResourceId,
            MV_programReadResource,
            MC_grpGetImageProperty,
            MC_grpGetImageFrameBuffer,
            MC_grpGetScreenFrameBuffer,
            MC_grpDestroyOffScreenFrameBuffer,
            MC_grpCreateOffScreenFrameBuffer,
            MC_grpInitContext,
            MC_grpSetContext,
            MC_grpGetContext,
            MC_grpPutPixel,
            MC_grpDrawLine,
            MC_grpDrawRect,
            MC_grpFillRect,
            MC_grpCopyFrameBuffer,
            MC_grpDrawImage,
            MC_grpCopyArea,
            MC_grpDrawArc,
            MC_grpFillArc,
            MC_grpDrawString,
            MC_grpDrawUnicodeString,
            MC_grpGetRGBPixels,
            MC_grpSetRGBPixels,
            MC_grpFlushLcd,
            MC_grpGetPixelFromRGB,
            MC_grpGetDisplayInfo,
            grpRepaint,
            MC_grpGetFont,
            MC_grpGetFontHeight,
            MC_grpGetFontAscent,
            MC_grpGetFontDescent,
            MC_grpGetStringWidth,
            MC_grpGetUnicodeStringWidth,
            MC_grpCreateImage,
            MC_grpDestroyImage,
            MC_grpDecodeNextImage,
            MC_grpEncodeImage,
            programPostEventChecked,
            imeGetModeCount,
            imeGetModeNames,
            imeSetMode,
            imeGetMode,
            imeHandleKey,
            MC_uiCreateCanvas,
            MC_uiLookupClass,
            MC_uiCreateComponent,
            MC_uiDestroyComponent,
            MC_uiRepaintArea,
            MC_uiPaintComponent,
            MC_uiGetClassName,
            MC_uiInstanceOf,
            MC_uiHandleEvent,
            MC_uiSetBounds,
            MC_uiGetBounds,
            MC_uiSetFocus,
            MC_uiSetUserData,
            MC_uiGetUserData,
            MC_uiSetCallback,
            MC_uiSetEventHook,
            MC_uiSetFont,
            MC_uiGetFont,
            MC_uiSetForeground,
            MC_uiSetBackground,
            MC_uiLabelSetText,
            MC_uiLabelGetText,
            MC_uiLabelSetAlign,
            MC_uiDateTimeSetMode,
            MC_uiDateTimeSetTm,
            MC_uiDateTimeSetTime,
            MC_uiDateTimeGetTm,
            MC_uiMenuAddItem,
            MC_uiMenuGetItem,
            MC_uiMenuRemoveItem,
            MC_uiMenuSetSelected,
            MC_uiMenuGetSelected,
            MC_uiTextInsert,
            MC_uiTextDelete,
            MC_uiTextGetMaxLength,
            MC_uiTextSetMaxLength,
            MC_uiTextGetLength,
            MC_uiTextGetText,
            MC_uiListAddItem,
            MC_uiListGetItem,
            MC_uiListRemoveItem,
            MC_uiListSetSelected,
            MC_uiListGetSelected,
            MC_netConnect,
            MC_netClose,
            MC_netSocket,
            MC_netSocketBind,
            MC_netSocketConnect,
            MC_netSocketWrite,
            MC_netSocketRead,
            MC_netSocketSendTo,
            MC_netSocketRcvFrom,
            MC_netSetWriteCB,
            MC_netSetReadCB,
            MC_netSocketClose,
            MC_netGetMaxPacketLength,
            MC_netGetHostAddr,
            MC_netNotSupported,
            MC_httpOpen,
            MC_httpConnect,
            MC_httpSetRequestMethod,
            MC_httpGetRequestMethod,
            MC_httpSetRequestProperty,
            MC_httpGetRequestProperty,
            MC_httpSetProxy,
            MC_httpGetProxy,
            MC_httpGetResponseCode,
            MC_httpGetResponseMessage,
            MC_httpGetHeaderField,
            MC_httpGetLength,
            MC_httpGetType,
            MC_httpGetEncoding,
            MC_httpClose,
            MC_netHandleEvent,
            MC_sioOpen,
            MC_sioWrite,
            MC_sioRead,
            MC_sioSetReadCB,
            MC_sioSetWriteCB,
            MC_sioClose,
            MC_sioHandleEvent,
            fileOpenInArea,
            fileReadDesc,
            fileWriteDesc,
            fileCloseDesc,
            fileSeekDesc,
            fileGetInfo,
            fileRemoveInArea,
            fileRenameInArea,
            fileMakeDirInArea,
            fileRemoveDirInArea,
            fileListDirInArea,
            MH_fsTotalSpace,
            MH_fsAvailableSpace,
            MC_mdaClipCreate,
            MC_mdaClipFree,
            MC_mdaClipSetNotifyLevel,
            MC_mdaClipGetType,
            MC_mdaClipPutData,
            MC_mdaClipPutToneData,
            MC_mdaClipPutFreqToneData,
            MC_mdaClipReserved,
            MC_mdaClipGetDataSize,
            MC_mdaClipClearData,
            MC_mdaPlay,
            MC_mdaPause,
            MC_mdaResume,
            MC_mdaStop,
            MC_mdaNotSupported,
            MC_mdaGetVolume,
            MC_mdaSetVolume,
            MC_mdaVibrate,
            MC_dbOpenDataBase,
            MC_dbCloseDataBase,
            MC_dbDeleteDataBase,
            MC_dbInsertRecord,
            MC_dbSelectRecord,
            MC_dbUpdateRecord,
            MC_dbDeleteRecord,
            MC_dbListRecordsUnfiltered,
            MC_dbSortRecords,
            MC_dbGetDataBaseArea,
            MC_dbGetNumberOfRecords,
            MC_dbGetRecordSize,
            MC_dbListDataBases,
            getJarResource,
            MC_netHostToNetLong,
            MC_netHostToNetShort,
            MC_netNetToHostLong,
            MC_netNetToHostShort,
            MC_netAddrFromText,
            MC_netAddrToText,
            MC_telPlaceCall,
            MC_smsOpen,
            MC_smsGetCount,
            MC_smsClose,
            MC_smsStub,
            MC_smsStub,
        },
        {
            MC_grpGetRGBFromPixel, MC_devBacklight, MC_devSetLed, MC_devGetLed, MC_devReserved,
            MC_kernelGetSharedBufSize, // the same function as slot 30
        },
    },
    {&nEnvMemory.table, &nEnvMemory.table},
    &hostRecord,
};
