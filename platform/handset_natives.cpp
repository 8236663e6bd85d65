// The handset's configuration values and controls for programs: the rights that guard the
// values, the kernel's C property functions, and the natives of
// org.kwis.msp.handset.HandsetProperty, org.kwis.msp.handset.BackLight and
// com.tolven.oem.Telephony.
#include <cstring>
#include <string_view>

#include "handset/services/backlight.h"
#include "handset/services/call_state.h"
#include "handset/services/config.h"
#include "handset/services/console.h"
#include "handset/services/ksc5601.h"
#include "handset/services/sound/vibrator.h"
#include "platform/kernel.h"
#include "platform/lcdui_natives.h"
#include "platform/nenv.h"
#include "platform/socket_desc.h"
#include "vm/program.h"

using namespace lcdui;

namespace {

constexpr uint32_t kCallRight = 256;
constexpr uint32_t kBillingReadRight = 8192;
constexpr uint32_t kBillingWriteRight = 0x800000;

struct KeyRight {
    const char* key;
    uint32_t read;
    uint32_t write;
};

// The rights per key; every key the table lacks needs none. The DNS servers 2 to 4 read the
// same server as DNS, so they need its right.
constexpr KeyRight kRights[] = {
    {"ESN", 64, 0},
    {"PHONENUMBER", 128, 0},
    {"DNS", 2048, 4096},
    {"DNS2", 2048, 0},
    {"DNS3", 2048, 0},
    {"DNS4", 2048, 0},
    {"BASEID", 512, 0},
    {"BASELAT", 512, 0},
    {"BASELONG", 512, 0},
    {"BILL_GW_IP", kBillingReadRight, kBillingWriteRight},
    {"PLATFORMAPPCNT", 0, 2},
    {"PPP_TIMEOUT", 0, 0x20000},
    {"INACTIVATEPPP", 0, 0x20000},
    {"LINGER_TIME", 0, 0x40000},
    {"PACKETDATACH", 0, 0x80000},
};

const KeyRight* rightsOf(const char* key) {
    if (!key) return nullptr;
    for (const KeyRight& r : kRights)
        if (std::strcmp(r.key, key) == 0) return &r;
    return nullptr;
}

bool granted(uint32_t right) {
    return right == 0 || MV_programCheckRight(right) == 0;
}

// Java keys and values: at most `chars` characters, byte for byte, NUL-ended. The rights are
// checked on these bytes, which are what the handset looks up.
struct JavaText {
    char bytes[256];
    JavaText(Ref s, uint32_t chars) {
        bytes[0] = 0;
        if (s) rvk_stringToCString(s, bytes, chars + 1);
    }
};

void throwSecurity() {
    throwNew("java/lang/SecurityException");
}

// Granted, or false with SecurityException thrown.
bool allowed(uint32_t right) {
    if (!granted(right)) throwSecurity();
    return granted(right);
}

bool keyGiven(Ref key) {
    if (!key) throwPreallocated(PRE_NULL_POINTER);
    return key != 0;
}

// What a Java reader reads for a key; false with the exception thrown (a right missing, a key
// the handset does not answer).
bool readValue(const JavaText& key, char* value, int32_t size) {
    if (!allowed(propertyReadRight(key.bytes))) return false;
    if (MH_sysGetProperty(key.bytes, value, size) < 0) {
        throwNew("java/io/IOException");
        return false;
    }
    return true;
}

// The value of a property buffer as a String of its bytes, or null for an empty value.
void pushByteString(const char* value) {
    const size_t n = std::strlen(value);
    if (n == 0) {
        nativePush(0);
        return;
    }
    Ref s = rvk_newString(value, int32_t(n));
    if (!s) {
        throwPreallocated(PRE_OUT_OF_MEMORY);
        return;
    }
    nativePush(s);
}

// Decimal value of the text's leading digits (0 when there are none).
int32_t decimalValue(const char* text) {
    bool negative = *text == '-';
    if (negative || *text == '+') text++;
    int64_t v = 0;
    for (; *text >= '0' && *text <= '9'; text++)
        v = std::min<int64_t>(v * 10 + (*text - '0'), INT32_MAX);
    return int32_t(negative ? -v : v);
}

// What a handset setter's answer means to Java: 0 true, -9 a bad key or value, else false.
void pushSetterAnswer(int32_t r) {
    if (r == -9) {
        throwNew("java/lang/IllegalArgumentException");
        return;
    }
    nativePush(r == 0 ? 1 : 0);
}

void backlight(int32_t mode, int32_t ms) {
    if (MH_backlightControl(0, mode, 0, ms) != 0) {
        Ref e = rvk_newThrowable("java/lang/RuntimeException");
        volatile Ref keep = e;
        const char* text = ksc("백라이트 기능 실패.");
        Ref message = MN_newStringFromKSC5601(text, int32_t(std::strlen(text)));
        e = keep;
        if (message) bodyOf(e)[1] = message;
        rvk_throw(e);
    }
}

} // namespace

uint32_t propertyReadRight(const char* key) {
    const KeyRight* r = rightsOf(key);
    return r ? r->read : 0;
}

uint32_t propertyWriteRight(const char* key) {
    const KeyRight* r = rightsOf(key);
    return r ? r->write : 0;
}

int32_t MC_kernelGetSystemProperty(const char* key, char* buffer, int32_t size) {
    if (!key) return -9;
    if (!granted(propertyReadRight(key))) return -1;
    if (!buffer || size <= 0) return -18;
    int32_t r = MH_sysGetProperty(key, buffer, size);
    if (r != -16) return r;
    if (size < 8) return -18;
    std::strcpy(buffer, "unknown");
    return 0;
}

int32_t MC_kernelSetSystemProperty(const char* key, const char* value) {
    if (!key) return -9;
    if (!granted(propertyWriteRight(key))) return -1;
    return MH_sysSetProperty(key, value);
}

// --- HandsetProperty --------------------------------------------------------------------------

HM_NATIVE(Java_org_kwis_msp_handset_HandsetProperty_getSystemProperty0) {
    NativeArgs a(1, false);
    if (!keyGiven(a.ref(0))) return;
    const JavaText key(a.ref(0), 127);
    if (std::strcmp(key.bytes, "BILL_GW_IP") == 0) {
        osDepPrintf("<<getSystemProperty0>> BILL_GW_IP\n");
        if (!granted(kBillingReadRight))
            osDepPrintf("<<getSystemProperty0>> MV_BILLCOMMIP_READ_REQ\n");
    }
    char value[256] = {};
    if (readValue(key, value, sizeof value)) pushByteString(value);
}

HM_NATIVE(Java_org_kwis_msp_handset_HandsetProperty_setSystemProperty0) {
    NativeArgs a(2, false);
    if (!keyGiven(a.ref(0))) return;
    const JavaText key(a.ref(0), 255);
    const bool hasValue = a.ref(1) != 0;
    const JavaText value(a.ref(1), 255);
    const char* valueBytes = hasValue ? value.bytes : nullptr;
    if (std::strcmp(key.bytes, "BILL_IP_DEF") == 0) {
        MH_sysSetProperty("BILL_GW_IP", kDefaultBillingGateway);
        nativePush(1);
        return;
    }
    if (!granted(propertyWriteRight(key.bytes))) {
        if (std::strcmp(key.bytes, "BILL_GW_IP") == 0)
            osDepPrintf("setSystemProperty0 BILL_GW_IP .. WRITE_REQ %s : SecurityException!",
                        key.bytes);
        throwSecurity();
        return;
    }
    pushSetterAnswer(MH_sysSetProperty(key.bytes, valueBytes));
}

// --- BackLight --------------------------------------------------------------------------------

HM_NATIVE(Java_org_kwis_msp_handset_BackLight_on0) {
    NativeArgs a(3, false);
    const int32_t ms = a.i(2);
    if (ms < 0) {
        throwNew("java/lang/IllegalArgumentException");
        return;
    }
    backlight(kBacklightTimed, ms);
}

HM_NATIVE(Java_org_kwis_msp_handset_BackLight_off0) {
    backlight(kBacklightDim, 0);
}

HM_NATIVE(Java_org_kwis_msp_handset_BackLight_alwaysOn0) {
    backlight(kBacklightAlways, 0);
}

HM_NATIVE(Java_org_kwis_msp_handset_BackLight_before0) {
    backlight(kBacklightDefault, 0);
}

// --- Telephony --------------------------------------------------------------------------------

HM_NATIVE(Java_com_tolven_oem_Telephony_placeCall) {
    NativeArgs a(1, false);
    if (!allowed(kCallRight)) return;
    const JavaText number(a.ref(0), 19);
    MH_callPlace(number.bytes);
}

// Accepting and rejecting are call control as much as placing is: the same right.
HM_NATIVE(Java_com_tolven_oem_Telephony_acceptCall) {
    if (!allowed(kCallRight)) return;
    MH_callAccept();
}

HM_NATIVE(Java_com_tolven_oem_Telephony_rejectCall) {
    if (!allowed(kCallRight)) return;
    MH_callReject();
}

HM_NATIVE(Java_com_tolven_oem_Telephony_backlightControl) {
    NativeArgs a(2, false);
    const int32_t mode = a.i(0), ms = a.i(1);
    static constexpr int32_t kHandsetMode[] = {kBacklightDefault, kBacklightTimed, kBacklightDim,
                                               kBacklightAlways};
    if (mode >= 0 && mode <= 3) MH_backlightControl(0, kHandsetMode[mode], 0, ms);
}

HM_NATIVE(Java_com_tolven_oem_Telephony_vibratorControl) {
    NativeArgs a(2, false);
    const int32_t on = a.i(0), ms = a.i(1);
    if (on >= 0 && ms >= 0) MH_vibControl(on, ms);
}

HM_NATIVE(Java_com_tolven_oem_Telephony_ledControl) {
    NativeArgs a(2, false);
    MH_ledControl(a.i(0), a.i(1));
}

HM_NATIVE(Java_com_tolven_oem_Telephony_setDataServiceMode) {
    NativeArgs a(1, false);
}

HM_NATIVE(Java_com_tolven_oem_Telephony_systemPropertyString) {
    NativeArgs a(1, false);
    if (!keyGiven(a.ref(0))) return;
    const JavaText key(a.ref(0), 29);
    char value[50] = {};
    if (!readValue(key, value, sizeof value)) return;
    Ref s = MN_newStringFromKSC5601(value, int32_t(strnlen(value, sizeof value)));
    if (!s) {
        throwPreallocated(PRE_OUT_OF_MEMORY);
        return;
    }
    nativePush(s);
}

HM_NATIVE(Java_com_tolven_oem_Telephony_systemPropertyInt) {
    NativeArgs a(1, false);
    if (!keyGiven(a.ref(0))) return;
    const JavaText key(a.ref(0), 127);
    char value[50] = {};
    if (MC_kernelGetSystemProperty(key.bytes, value, sizeof value) < 0) {
        throwSecurity();
        return;
    }
    value[sizeof value - 1] = 0;
    nativePush(uint32_t(decimalValue(value)));
}

HM_NATIVE(Java_com_tolven_oem_Telephony_isSecurity0) {
    nativePush(uint32_t(netProgramHasBillSocket()));
}
