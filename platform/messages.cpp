/*
 * Connects Java natives and the C slots of nEnv to the handset's short-message, call and device
 * services. Both sides share one descriptor table: openDescriptor fills a free entry and stamps it
 * with the calling program, and ownDescriptor turns a handle back into an entry for that program
 * alone. Where a right is checked, a native refuses with SecurityException and a C slot with -24.
 * Messages come from the store as flat byte records, whose fields are then copied into Java arrays
 * or a Message object. When a program ends, smsProgramCleanup closes what it left open, found by
 * owner index.
 */
#include "platform/messages.h"

#include <algorithm>
#include <cstring>

#include "handset/services/backlight.h"
#include "handset/services/call_state.h"
#include "handset/services/config.h"
#include "handset/services/console.h"
#include "handset/services/ksc5601.h"
#include "handset/services/sms.h"
#include "platform/lcdui_natives.h"
#include "platform/nenv.h"
#include "platform/socket_desc.h"
#include "vm/class_table.h"
#include "vm/loader.h"
#include "vm/program.h"
#include "vm/resolve.h"

using namespace lcdui;

namespace {

// The handle a program holds is the entry's index in descriptors, not fd. A default-built entry is
// a free one, so assigning SmsDescriptor{} releases it.
struct SmsDescriptor {
    int32_t fd = -1; // what the store's open answered; -1 free
    int owner = -1;  // the program that opened it
};

SmsDescriptor descriptors[kSmsDescriptors];
// The last value given to MC_devSetLed, shared by all programs. MC_devGetLed answers from here
// without asking the handset.
int32_t ledValue;

// With no current program this gives -1, which is also the owner of a free entry; ownership tests
// therefore check fd as well.
int callerIndex() {
    ProgramRecord* p = currentProgram();
    return p ? programIndex(p) : -1;
}

// The caller's descriptor in use that the handle names, or null.
SmsDescriptor* ownDescriptor(int32_t handle) {
    // The handle comes straight from program code, so its range is checked before it indexes the
    // table.
    if (handle < 0 || handle >= kSmsDescriptors) return nullptr;
    SmsDescriptor& d = descriptors[handle];
    return d.fd >= 0 && d.owner == callerIndex() ? &d : nullptr;
}

void closeDescriptor(SmsDescriptor& d) {
    // The store is told first, because the next line wipes the fd it needs.
    MH_smsClose(d.fd);
    d = SmsDescriptor{};
}

// A free descriptor opened on the channel name: its handle, or what the store answered (-1
// busy, -16 another name), -13 with none free.
int32_t openDescriptor(const char* name, int32_t mode) {
    auto free = std::find_if(std::begin(descriptors), std::end(descriptors),
                             [](const SmsDescriptor& d) { return d.fd < 0; });
    // Tested before the store is opened, so that a full table cannot leave an open fd that no
    // entry records.
    if (free == std::end(descriptors)) return -13;
    const int32_t r = MH_smsOpen(name, mode);
    // The entry found above has not been written yet, so a failed open leaves it free.
    if (r < 0) return r;
    *free = SmsDescriptor{r, callerIndex()};
    // The position is the handle: if the store answers 7 and the second entry was free, the
    // program gets 1.
    return int32_t(free - descriptors);
}

// The picker natives call this before they touch the store; handles the program held until then
// are refused afterwards.
void closeCallersDescriptors() {
    for (SmsDescriptor& d : descriptors)
        if (d.fd >= 0 && d.owner == callerIndex()) closeDescriptor(d);
}

} // namespace

// The exception is created before its text and held in a volatile local, where it survives the
// allocation of the message string.
void throwWithText(const char* className, const char* utf8) {
    volatile Ref e = rvk_newThrowable(className);
    // Without memory for the exception itself, a preallocated one is thrown, which needs no
    // allocation.
    if (!e) {
        throwPreallocated(PRE_OUT_OF_MEMORY);
        return;
    }
    // The length passed on is that of the converted bytes, not of the UTF-8 text, which usually
    // differs for Korean.
    const char* text = ksc(utf8);
    Ref message = MN_newStringFromKSC5601(text, int32_t(std::strlen(text)));
    // If the text could not be allocated, the exception is still thrown, only without a message.
    // Word 0 of the body is the header.
    if (message) bodyOf(e)[1] = message; // Throwable's first field, its detail message
    rvk_throw(e);
}

namespace {

bool hasRight(uint32_t right) {
    return MV_programCheckRight(right) == 0;
}

// Granted, or false with SecurityException thrown with its text.
bool smsAllowed(uint32_t right) {
    if (hasRight(right)) return true;
    throwWithText("java/lang/SecurityException", "SMS에 대한 접근권한이 없습니다.");
    return false;
}

// Like smsAllowed: on false the exception is already thrown, so callers just return.
bool callAllowed() {
    if (hasRight(kCallControlRight)) return true;
    throwWithText("java/lang/SecurityException", "Call에 대한 접근권한이 없습니다.");
    return false;
}

void throwIo() {
    throwNew("java/io/IOException");
}

// A String argument's first `chars` characters as bytes, NUL-ended.
struct ArgText {
    char bytes[128];
    ArgText(Ref s, uint32_t chars) {
        bytes[0] = 0;
        // One byte more than the characters asked for leaves room for the NUL: 99 characters need
        // 100 bytes, 31 need 32. The buffer's 128 bytes are the upper limit, and a null string
        // stays empty.
        if (s) rvk_stringToCString(s, bytes, std::min<uint32_t>(chars + 1, sizeof bytes));
    }
};

// A byte array argument's elements and length; null with NullPointerException thrown.
uint8_t* byteArray(Ref array, uint32_t* length) {
    uint8_t* elements = primitiveArray(array, kByteArray, length);
    if (!elements) throwPreallocated(PRE_NULL_POINTER);
    return elements;
}

// The natives write fields at fixed offsets, so the object must be an instance of Message or a
// subclass and must also be large enough to hold the last field they know. If the class was never
// loaded, no object can qualify.
bool isMessage(Ref object) {
    ClassSlot* message = findLoadedClass("org/kwis/msf/io/Message");
    uint32_t* body = liveBody(object);
    if (!message || !body || headerKind(body[0]) != KIND_INSTANCE) return false;
    ClassSlot* actual = classAt(headerClassIndex(body[0]));
    return (actual == message || rvk_isAssignable(message, actual)) &&
           objectHolds(object, kMessageFieldBytes);
}

bool dormantNotAllowed() {
    char value[10] = {};
    // A missing property counts as not allowed. The first character alone decides here, whereas
    // isQuickStartMode0 compares the whole value.
    return MH_sysGetProperty("ISDORMANTPOSSIBLE", value, sizeof value) < 0 || value[0] != 'Y';
}

} // namespace

void smsDescriptorsReset() {
    // Entries are overwritten without closing their fds, so this belongs at boot; on a running
    // system it would lose open descriptors.
    for (SmsDescriptor& d : descriptors) d = SmsDescriptor{};
    ledValue = 0;
}

void smsProgramCleanup(int programIndex) {
    // Compares with the index passed in rather than callerIndex, so it works whichever program is
    // current.
    for (SmsDescriptor& d : descriptors)
        if (d.fd >= 0 && d.owner == programIndex) closeDescriptor(d);
}

int smsDescriptorsInUse() {
    return int(std::count_if(std::begin(descriptors), std::end(descriptors),
                             [](const SmsDescriptor& d) { return d.fd >= 0; }));
}

// --- sms ----------------------------------------------------------------------------------------

HM_NATIVE(Java_com_tolven_javax_microedition_io_sms_open0) {
    NativeArgs a(2, true);
    const ArgText name(a.ref(0), 99);
    const int32_t handle = openDescriptor(name.bytes, a.i(1) != 0 ? 2 : 0);
    // All failures become the same IOException, so Java cannot tell a full table (-13) from a busy
    // store (-1). MC_smsOpen passes the codes through.
    if (handle < 0) {
        throwIo();
        return;
    }
    osDepPrintf("<<open0>> fd (%d)\n", handle);
    nativePush(uint32_t(handle));
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_sms_close0) {
    NativeArgs a(1, true);
    SmsDescriptor* d = ownDescriptor(a.i(0));
    // A second close of the same handle ends here too, because the first one set fd back to -1.
    if (!d) {
        throwIo();
        return;
    }
    closeDescriptor(*d);
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_sms_getMaximumLength0) {
    NativeArgs a(1, true);
    const ArgText name(a.ref(0), 99);
    const int32_t r = MH_smsGetMaxLength(name.bytes);
    if (r < 0) {
        throwIo();
        return;
    }
    nativePush(uint32_t(r));
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_sms_send0) {
    NativeArgs a(4, true);
    if (!smsAllowed(kSmsSendRight)) return;
    const ArgText to(a.ref(0), 31), callback(a.ref(1), 31);
    uint32_t n = 0;
    const uint8_t* data = byteArray(a.ref(2), &n);
    if (!data) return;
    // The count is held within the array: 100 asked of an 80-byte array sends 80, and a negative
    // count sends 0. The 64-bit comparison avoids mixing signed and unsigned values.
    const int32_t length = std::clamp<int64_t>(a.i(3), 0, n);
    const int32_t r = MH_smsSend(to.bytes, callback.bytes, data, length);
    // The result -19 is not thrown but handed to Java as the return value.
    if (r < 0 && r != -19) {
        throwIo();
        return;
    }
    nativePush(uint32_t(r));
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_sms_recv0) {
    NativeArgs a(5, true);
    if (!smsAllowed(kSmsReadRight)) return;
    SmsDescriptor* d = ownDescriptor(a.i(0));
    osDepPrintf("<<open0>> desc->fd (%d)\n", d ? d->fd : -1);
    // The sender's and the time's arrays must hold their fields; the text gets what fits.
    uint32_t senderLength = 0, textLength = 0, timeLength = 0;
    // Each array is looked up only if the one before it was good, so at most one exception is
    // thrown.
    uint8_t* sender = byteArray(a.ref(1), &senderLength);
    uint8_t* text = sender ? byteArray(a.ref(2), &textLength) : nullptr;
    uint8_t* time = text ? byteArray(a.ref(4), &timeLength) : nullptr;
    if (!time) return;
    if (senderLength < 16 || timeLength < kSmsTimeBytes) {
        throwPreallocated(PRE_ARRAY_INDEX);
        return;
    }
    uint8_t record[kSmsRecordBytes];
    // A bad descriptor is reported only here, after the array checks. The count is asked first, so
    // an empty channel gives IOException without a receive.
    if (!d || MH_smsGetCount(kSmsChannel) <= 0 || MH_smsRecv(0, 1, record) != 0) {
        throwIo();
        return;
    }
    std::memcpy(sender, record + kSmsSender, 16);
    std::memcpy(time, record + kSmsTime, kSmsTimeBytes);
    // The smallest of the record's length, the caller's limit and the array's length wins: 60, 80
    // and 40 give 40. A negative limit gives 0, and the record's text area caps the result.
    const int64_t n = std::clamp<int64_t>(
        std::min<int64_t>({record[kSmsTextLength], a.i(3), textLength}), 0, kSmsTextBytes);
    std::memcpy(text, record + kSmsText, size_t(n));
    nativePush(uint32_t(n));
}

// --- SmsPicker ----------------------------------------------------------------------------------

HM_NATIVE(Java_com_tolven_oem_SmsPicker_getMessageDirect0) {
    NativeArgs a(2, false);
    if (!smsAllowed(kSmsReadRight)) return;
    volatile Ref message = a.ref(0);
    uint32_t dataLength = 0;
    if (!isMessage(message)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    // The array is only checked here, and its pointer is dropped, because the string allocated
    // below may move it.
    if (!byteArray(refField(message, kMessageData), &dataLength)) return;
    closeCallersDescriptors();
    uint8_t record[kSmsRecordBytes];
    // When the store yields no message, Java gets null rather than an exception.
    if (MH_smsReadNextNew(a.i(1), 0, 0, record) != 0) {
        nativePush(0);
        return;
    }
    const int32_t senderLength = std::min<int32_t>(record[kSmsSenderLength], kSmsSenderBytes);
    Ref addr = rvk_newString(reinterpret_cast<const char*>(record + kSmsSender), senderLength);
    if (!addr) {
        throwPreallocated(PRE_OUT_OF_MEMORY);
        return;
    }
    // The allocation may have moved the message's body; its data array is read again.
    uint32_t length = 0;
    uint8_t* data = primitiveArray(refField(message, kMessageData), kByteArray, &length);
    // The byte is sign-extended to fill the int field, so 0xFF is stored as -1.
    setField(message, kMessageIndex, uint32_t(int8_t(record[kSmsId])));
    int32_t kind;
    // Copied bytewise, since a position in the byte record need not be aligned for an int.
    std::memcpy(&kind, record + kSmsKind, 4);
    setField(message, kMessageTeleServiceId, uint32_t(kind));
    setField(message, kMessageClassification, uint32_t(int8_t(record[kSmsUnread])));
    setField(message, kMessageAddr, addr);
    if (data) std::memcpy(data, record + kSmsText, std::min<uint32_t>(record[kSmsTextLength], length));
    nativePush(message);
}

HM_NATIVE(Java_com_tolven_oem_SmsPicker_setMessageStatusDirect0) {
    NativeArgs a(2, false);
    if (!smsAllowed(kSmsReadRight)) return;
    closeCallersDescriptors();
    MH_smsSetStatus(kSmsChannel, a.i(0), a.i(1));
}

// --- Call -----------------------------------------------------------------------------------------

HM_NATIVE(Java_org_kwis_msp_handset_Call_securePPPSession0) {
    if (!callAllowed()) return;
    // Two ways to free the line: without dormancy all network connections are closed, otherwise a
    // property is set and nothing is closed here.
    if (dormantNotAllowed())
        MN_netCloseAllNetwork();
    else
        MH_sysSetProperty("INACTIVATEPPP", "");
}

HM_NATIVE(Java_org_kwis_msp_handset_Call_accept0) {
    if (callAllowed()) MH_callAccept();
}

HM_NATIVE(Java_org_kwis_msp_handset_Call_reject0) {
    if (callAllowed()) MH_callReject();
}

HM_NATIVE(Java_org_kwis_msp_handset_Call_end0) {
    if (callAllowed()) MH_callEnd();
}

HM_NATIVE(Java_org_kwis_msp_handset_Call_place0) {
    NativeArgs a(1, false);
    if (!callAllowed()) return;
    // Checked after the right, so a program without it gets SecurityException even for a null
    // number.
    if (!a.ref(0)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    char number[32] = {};
    MN_getStringChars(a.ref(0), number, sizeof number);
    if (MH_callPlace(number) != 0)
        throwWithText("java/io/IOException", "전화걸기에 실패했습니다.");
}

// --- PlatformUtil -------------------------------------------------------------------------------

HM_NATIVE(Java_com_tolven_oem_PlatformUtil_isQuickStartMode0) {
    char value[10] = {};
    const bool quick = MH_sysGetProperty("WIPIQUICKSTART", value, sizeof value) >= 0 &&
                       std::strcmp(value, "Y") == 0;
    nativePush(quick ? 1 : 0);
}

HM_NATIVE(Java_com_tolven_oem_PlatformUtil_notifyAPMActivated0) {}

HM_NATIVE(Java_com_tolven_oem_PlatformUtil_notifyAPMDeactivated0) {
    NativeArgs a(1, false);
}

// --- nEnv -----------------------------------------------------------------------------------------

int32_t MC_telPlaceCall(const char* number) {
    if (!hasRight(kCallControlRight)) return -24;
    // A null number is replaced by an empty string, so the service does not receive a null
    // pointer.
    return MH_callPlace(number ? number : "");
}

int32_t MC_smsOpen(const char* name, int32_t mode) {
    if (!hasRight(kSmsReadRight)) return -24;
    return openDescriptor(name, mode);
}

int32_t MC_smsGetCount(int32_t descriptor) {
    if (!hasRight(kSmsReadRight)) return -24;
    if (!ownDescriptor(descriptor)) return -2;
    return MH_smsGetCount(kSmsChannel);
}

int32_t MC_smsClose(int32_t descriptor) {
    // Ownership alone decides here; the read right is not asked for.
    SmsDescriptor* d = ownDescriptor(descriptor);
    if (!d) return -2;
    closeDescriptor(*d);
    return 0;
}

// Fills the two table slots that follow MC_smsClose in nEnv.
int32_t MC_smsStub() {
    return -16;
}

int32_t MC_devBacklight(int32_t a, int32_t type, int32_t b, int32_t ms) {
    return MH_backlightControl(a, type, b, ms);
}

int32_t MC_devSetLed(int32_t value) {
    // Kept for MC_devGetLed, whatever MH_ledControl answers; that result is not passed on.
    ledValue = value;
    MH_ledControl(-1, value);
    return 0;
}

int32_t MC_devGetLed() {
    return ledValue;
}

// Asks the handset for its LED state, unlike MC_devGetLed, which repeats the remembered value.
int32_t MC_devReserved() {
    return MH_ledGetState();
}
