/*
 * Answers handset properties by key from constants, the settable values in g_config, the host's
 * network settings and hooks that other services install. MH_sysGetProperty and MH_sysSetProperty
 * compare the key with one name after another, and the numbered parameter keys go through
 * paramSlot to an index in a fixed table. The list of suppressed devices is not kept in memory: a
 * query or change reads it from the file system again, and a change rewrites it whole.
 * MH_sysResetConfig restores g_config alone, so hooks, the DNS override and the device list
 * outlive it.
 */
#include "handset/services/config.h"

#include "handset/services/console.h"
#include "handset/services/fs.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netdb.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

constexpr int32_t kParamSlotCount = 78;
// Both sizes count the closing NUL: a slot takes at most 31 characters, the gateway 47.
// kVersionMaxChars counts characters alone.
constexpr size_t kParamSlotBytes = 32;
constexpr size_t kBillGwBytes = 48;
constexpr size_t kVersionMaxChars = 6;
constexpr const char* kDeviceListPath = "/W/oemdev";

struct ConfigValues {
    int32_t rssiLevel = 7;
    int32_t batteryLevel = 5;
    std::string platformVersion = "1.1.0";
    std::string apmVersion = "1.1.0";
    int32_t httpTimeout = 10;
    bool mannerMode = false;
    std::string billingGateway = kDefaultBillingGateway;
    std::array<std::string, kParamSlotCount> paramSlots;
};

ConfigValues g_config;
HandsetStateSources g_sources;
HostAddressSource g_hostAddress = nullptr;
std::string g_dnsOverride;
WakeupTimerSetFn g_wakeupTimer = nullptr;

int32_t sourced(int32_t (*fn)()) {
    return fn ? fn() : 0;
}

// Leading decimal number: optional sign and digits, no digits give 0.
int32_t leadingNumber(const char* text) {
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t v = 0;
    // Saturates at INT32_MAX in each step, so v * 10 stays within 64 bits however long the text
    // is. "12ab" gives 12 and "-5" gives -5.
    for (; *p >= '0' && *p <= '9'; ++p) v = std::min<int64_t>(v * 10 + (*p - '0'), INT32_MAX);
    return static_cast<int32_t>(negative ? -v : v);
}

// Stops at the first IPv4 address that converts to text. hostName is already set when the address
// lookup fails, so callers must go by the result.
bool lookupHostAddress(std::string& hostName, std::string& dotted) {
    char name[251] = {};
    if (gethostname(name, sizeof name - 1) != 0 || !name[0]) return false;
    hostName = name;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
    char text[INET_ADDRSTRLEN] = {};
    bool ok = false;
    for (addrinfo* a = found; a && !ok; a = a->ai_next) {
        if (a->ai_family != AF_INET) continue;
        auto* in = reinterpret_cast<sockaddr_in*>(a->ai_addr);
        ok = inet_ntop(AF_INET, &in->sin_addr, text, sizeof text) != nullptr;
    }
    freeaddrinfo(found);
    if (ok) dotted = text;
    return ok;
}

std::string hostDnsServer() {
    std::ifstream conf("/etc/resolv.conf");
    std::string line;
    while (std::getline(conf, line)) {
        char word[16], addr[64];
        in_addr probe;
        // The widths leave room for the NUL in word and addr. inet_pton is asked for IPv4, so a
        // line with an IPv6 name server is passed over and the search goes on.
        if (std::sscanf(line.c_str(), " %15s %63s", word, addr) == 2 &&
            std::strcmp(word, "nameserver") == 0 && inet_pton(AF_INET, addr, &probe) == 1)
            return addr;
    }
    return kFallbackDnsServer;
}

// The host's server is looked up once, at the first call, and kept. The override is checked at
// every call, so it can be set and cleared at will.
const std::string& dnsServer() {
    static const std::string host = hostDnsServer();
    return g_dnsOverride.empty() ? host : g_dnsOverride;
}

// ParamSlots index of a key, or -1 when the key names no slot of the table.
int32_t paramSlot(std::string_view key) {
    constexpr std::string_view call = "MH_CALLPARAM", sysmsg = "MH_SYSMSGURL";
    int32_t slot;
    // The exact Q keys come before the prefix tests, which would otherwise read the Q as the slot
    // character.
    if (key == "MH_CALLPARAMQ") {
        slot = 0;
    } else if (key.starts_with(call)) {
        // The character after the prefix picks a pair of slots. "MH_CALLPARAM1" has '1' = 49, so 2
        // * 49 - 93 = slot 5; "MH_CALLPARAM1_CALLERID" gives 98 - 94 = slot 4. Position 13 may
        // hold any character, as the suffix is compared from 14 on. A key that ends at the prefix
        // counts as character 0 and falls out of the range.
        int32_t c = key.size() > call.size() ? static_cast<unsigned char>(key[call.size()]) : 0;
        bool callerId = key.size() > 14 && key.substr(14) == "CALLERID";
        slot = 2 * c - (callerId ? 94 : 93);
    } else if (key == "MH_SERIALURL") {
        slot = 21;
    } else if (key == "MH_SYSMSGURLQ") {
        slot = 22;
    } else if (key.starts_with(sysmsg)) {
        int32_t c = key.size() > sysmsg.size() ? static_cast<unsigned char>(key[sysmsg.size()]) : 0;
        // Digits follow on from slot 22: '0' = 48 gives 23, '1' gives 24.
        slot = c - 25;
    } else {
        // -1 lets MH_sysSetProperty go on to its other keys, while -2 marks a parameter key
        // without a slot, which it refuses at once.
        return -1;
    }
    // The character comes from program text; only slots of the table are addressable.
    return slot >= 0 && slot < kParamSlotCount ? slot : -2;
}

bool isParamKey(std::string_view key) {
    return paramSlot(key) != -1;
}

// A getter row: the fixed minimum buffer length and how to make the value.
int32_t answer(const std::string& value, char* buffer, int32_t length, int32_t minimum) {
    // The minimum can exceed what the value needs: the 8-letter ESN wants 11 bytes. Where it is
    // smaller, the second test decides, so the four characters of BESTPN need 5 although its
    // minimum is 4. The buffer stays untouched on -18.
    if (length < minimum || length < static_cast<int32_t>(value.size()) + 1) return -18;
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return 0;
}

// "/W/oemdev": a count byte, then entries of a length byte and that many name bytes.
std::vector<std::string> readDeviceList() {
    std::vector<std::string> names;
    int32_t fd = MH_fsOpen(kDeviceListPath, MH_FS_READ);
    if (fd < 0) return names;
    std::vector<uint8_t> bytes;
    uint8_t chunk[512];
    int32_t n;
    while ((n = MH_fsRead(fd, chunk, sizeof chunk)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    MH_fsClose(fd);
    if (bytes.empty()) return names;
    // For example, the bytes 2, 3, a, b, c, 5, d, e promise two entries: "abc" is taken, then
    // length 5 runs past the end and the loop stops with one name.
    size_t count = bytes[0], at = 1;
    // A list cut short keeps the entries that are whole.
    for (size_t i = 0; i < count && at < bytes.size(); ++i) {
        size_t len = bytes[at++];
        if (at + len > bytes.size()) break;
        names.emplace_back(reinterpret_cast<const char*>(&bytes[at]), len);
        at += len;
    }
    return names;
}

// Count and lengths are cut to one byte, so callers must keep to 255 names of at most 255 bytes;
// MH_sysNoEvtAdd checks both. An empty list is written as a single 0 byte.
void writeDeviceList(const std::vector<std::string>& names) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(names.size())};
    for (const std::string& name : names) {
        bytes.push_back(static_cast<uint8_t>(name.size()));
        bytes.insert(bytes.end(), name.begin(), name.end());
    }
    MH_sysNoEvtWrite(bytes.data(), static_cast<int32_t>(bytes.size()));
}

// The stored entry is the longer side: entry "comm:1" matches the name "comm", but entry "comm"
// does not match "comm:1".
bool entryMatches(const std::string& entry, std::string_view name) {
    return entry.starts_with(name);
}

} // namespace

// Returns 0 with a NUL-terminated value, -18 when the buffer is too short, -9 for a null argument
// or an unknown key, and -16 for a few keys it knows but gives no value for. The buffer is written
// only when the result is 0.
int32_t MH_sysGetProperty(const char* keyText, char* buffer, int32_t length) {
    if (!keyText || !buffer) return -9;
    std::string_view key(keyText);
    auto is = [&](std::initializer_list<std::string_view> names) {
        return std::find(names.begin(), names.end(), key) != names.end();
    };
    if (key == "ESN") {
        char esn[9];
        // MH_sysMakeEsn may have filled part of esn before failing; the copy replaces all 9 bytes.
        if (MH_sysMakeEsn(esn, 'E') != 0) std::strcpy(esn, "AAAAAAAA");
        return answer(esn, buffer, length, 11);
    }
    if (is({"NID", "SID", "BASEID", "BASELAT", "BASELONG", "CURRENTCH"}))
        return answer("0", buffer, length, 2);
    if (key == "PHONENUMBER") return answer("11111111111", buffer, length, 12);
    if (key == "RSSILEVEL") return answer(std::to_string(g_config.rssiLevel), buffer, length, 2);
    if (key == "BATTERYLEVEL")
        return answer(std::to_string(g_config.batteryLevel), buffer, length, 2);
    if (key == "MAXRSSILEVEL") return answer("7", buffer, length, 2);
    if (key == "MAXBATTLEVEL") return answer("5", buffer, length, 2);
    if (key == "MAXSERIALNUM") return answer("1", buffer, length, 2);
    if (key == "SERIALDEVICES") return answer("comm:1", buffer, length, 7);
    if (key == "MAXSOCKETNUM") return answer("4", buffer, length, 2);
    if (key == "MEDIADEVICES")
        return answer(sourced(g_sources.ma3Bound) ? "audio/MIDI,Yamaha_MA1,Yamaha_MA2,Yamaha_MA3"
                                                  : "audio/MIDI",
                      buffer, length, 11);
    if (key == "VOCODERDEVICES") return -16;
    if (is({"DNS", "DNS2", "DNS3", "DNS4"})) return answer(dnsServer(), buffer, length, 0);
    if (key == "TIMEZONE") return answer("GMT+09:00", buffer, length, 10);
    if (is({"CURRENTADS", "DEBUGMSG"})) return answer("1", buffer, length, 2);
    if (key == "PHONEMODEL") return answer("Handemu", buffer, length, 9);
    if (key == "KEYREPEAT") return -16;
    if (key == "VIBRATORLEVEL") return answer("1", buffer, length, 2);
    if (key == "DATASERVICEMODE") return -16;
    if (key == "VOLUMELEVEL") return answer("1", buffer, length, 2);
    if (key == "ANNUN_CALL")
        return answer(sourced(g_sources.dataCallActive) ? "1" : "0", buffer, length, 2);
    if (key == "ANNUN_NOSERVICE") return answer("0", buffer, length, 2);
    // These two give an empty text and clear the whole buffer, not just its first byte, so length
    // must not exceed the buffer's true size.
    if (is({"ANNUN_ALARM", "ANNUN_SILENT"})) {
        if (length < 2) return -18;
        std::memset(buffer, 0, static_cast<size_t>(length));
        return 0;
    }
    if (key == "ANNUN_SMS")
        return answer(sourced(g_sources.storedMessages) > 0 ? "1" : "0", buffer, length, 2);
    if (key == "ANNUN_SECURITY") return answer("0", buffer, length, 2);
    if (key == "DEVICE_GROUP") return answer("1100", buffer, length, 5);
    if (key == "PLATFORM_VER") return answer(g_config.platformVersion, buffer, length, 6);
    if (key == "APM_VER") return answer(g_config.apmVersion, buffer, length, 6);
    if (key == "FILESYS_SIZE") return answer("3670016", buffer, length, 8);
    if (key == "PACKETDATACH") return -16;
    if (key == "WIPIQUICKSTART") return answer("N", buffer, length, 2);
    if (key == "HTTPTIMEOUT")
        return answer(std::to_string(g_config.httpTimeout), buffer, length, 2);
    if (key == "ISDORMANTPOSSIBLE") return answer("Y", buffer, length, 2);
    if (key == "BESTPN") return answer("1111", buffer, length, 4);
    if (key == "MANNERMODE") return answer(g_config.mannerMode ? "1" : "0", buffer, length, 2);
    if (key == "BILL_GW_IP") return answer(g_config.billingGateway, buffer, length, 35);
    int32_t slot = paramSlot(key);
    if (slot >= 0) return answer(g_config.paramSlots[slot], buffer, length, 0);
    return -9;
}

int32_t MH_sysSetProperty(const char* keyText, const char* value) {
    if (!keyText) return -9;
    std::string_view key(keyText);
    // Accepted but without effect: a DNS set here does not change what the getter returns.
    if (key == "DNS" || key == "INACTIVATEPPP" || key == "KEYREPEAT" || key == "PLATFORMAPPCNT" ||
        key == "SHELLALONE")
        return 0;
    if (key == "PLATFORM_VER" || key == "APM_VER") {
        if (!value) return -9;
        if (std::strlen(value) > kVersionMaxChars) return -1;
        (key == "APM_VER" ? g_config.apmVersion : g_config.platformVersion) = value;
        return 0;
    }
    if (key == "HTTPTIMEOUT") {
        if (!value) return -9;
        g_config.httpTimeout = leadingNumber(value);
        return 0;
    }
    if (key == "MANNERMODE") {
        // Only the first character counts, so "1x" switches it on; an empty text is refused
        // because its first character is the NUL.
        if (!value || (value[0] != '0' && value[0] != '1')) return -9;
        g_config.mannerMode = value[0] == '1';
        return 0;
    }
    if (isParamKey(key)) {
        int32_t slot = paramSlot(key);
        if (slot < 0 || !value || std::strlen(value) >= kParamSlotBytes) return -9;
        g_config.paramSlots[slot] = value;
        return 0;
    }
    if (key == "BILL_GW_IP") {
        if (!value || std::strlen(value) >= kBillGwBytes) return -9;
        g_config.billingGateway = value;
        return 0;
    }
    if (key == "DEV_NOEVT_ADD" || key == "DEV_NOEVT_DEL") {
        if (!value) return -9;
        (key == "DEV_NOEVT_ADD" ? MH_sysNoEvtAdd : MH_sysNoEvtDel)(value);
        return 0;
    }
    return -9;
}

// Each octet of the IPv4 address becomes two letters, high half first: 192 is 12 and 0, which
// gives "SG" from base 'G' or "MA" from base 'A'. buffer must hold 9 bytes, and may be partly
// written when the result is -1.
int32_t MH_sysMakeEsn(char* buffer, int32_t kind) {
    std::string hostName, dotted;
    bool found =
        g_hostAddress ? g_hostAddress(hostName, dotted) : lookupHostAddress(hostName, dotted);
    if (!found) return -1;
    osDepPrintf("hostname is %s\n", hostName.c_str());
    osDepPrintf("ip is %s\n", dotted.c_str());
    unsigned v[4];
    char tail;
    if (std::sscanf(dotted.c_str(), "%u.%u.%u.%u%c", &v[0], &v[1], &v[2], &v[3], &tail) != 4)
        return -1;
    char base = kind == 'M' ? 'A' : 'G';
    for (int i = 0; i < 4; ++i) {
        if (v[i] > 255) return -1;
        buffer[2 * i] = static_cast<char>(base + (v[i] >> 4));
        buffer[2 * i + 1] = static_cast<char>(base + (v[i] & 15));
    }
    buffer[8] = '\0';
    return 0;
}

// A null name is allowed without reading the list. An empty name matches every entry, so it is
// allowed only while the list is empty.
bool MH_sysEventAllowed(const char* name) {
    if (!name) return true;
    for (const std::string& entry : readDeviceList())
        if (entryMatches(entry, name)) return false;
    return true;
}

void MH_sysNoEvtAdd(const char* name) {
    size_t len = name ? std::strlen(name) : 0;
    if (len == 0 || len > 255) return;
    std::vector<std::string> names = readDeviceList();
    // A name that begins an existing entry is not added: with "comm:1" stored, "comm" changes
    // nothing.
    for (const std::string& entry : names)
        if (entryMatches(entry, name)) return;
    if (names.size() >= 255) return; // the count is one byte
    names.emplace_back(name, len);
    writeDeviceList(names);
}

void MH_sysNoEvtDel(const char* name) {
    if (!name) return;
    std::vector<std::string> names = readDeviceList();
    // Whole names only: a short name must not drop every entry that begins with it.
    auto kept = std::remove(names.begin(), names.end(), std::string(name));
    if (kept == names.end()) return;
    names.erase(kept, names.end());
    writeDeviceList(names);
}

// Replaces the whole file. The bytes must already have the layout that readDeviceList parses, as
// nothing is checked here.
void MH_sysNoEvtWrite(const uint8_t* bytes, int32_t length) {
    int32_t fd = MH_fsOpen(kDeviceListPath, MH_FS_TRUNCATE);
    if (fd < 0) return;
    MH_fsWrite(fd, bytes, length);
    MH_fsClose(fd);
}

// record must point to a whole DmInfo. The 10 bytes of the model include its NUL; the 14 serial
// digits get theirs from the zeroed record.
int32_t MH_sysGetDMInfo(DmInfo* record) {
    osDepPrintf("MH_sysGetDMInfo called! \n");
    std::memset(record, 0, sizeof *record);
    std::memcpy(record->model, "HAND-EMUL", 10);
    std::memcpy(record->serial, "12345678901234", 14);
    const int16_t values[11] = {1, 2, 3, 4, 5, 6, -7, -8, -9, 10, 11};
    std::memcpy(record->values, values, sizeof values);
    return 0;
}

int32_t MH_sysSetAlarm(const char* name, const char* text, int32_t minutes) {
    // Minutes beyond what a millisecond count holds fire at the latest time it can hold.
    int64_t ms = std::clamp<int64_t>(int64_t{minutes} * 60000, 0, INT32_MAX);
    if (g_wakeupTimer) g_wakeupTimer(name ? name : "", text ? text : "", static_cast<int32_t>(ms));
    return 0;
}

void MH_sysCancelAlarm(const char*, const char*) {}

void* MH_sysConfirmAlarm(int32_t) {
    osDepPrintf("alarm confirmed! \n");
    return nullptr;
}

void MH_sysPutChar(int32_t ch) {
    osDepPrintf("%c", static_cast<char>(ch));
}

void MH_sysAckEvent(int32_t) {}

void MH_sysSetRssiLevel(int32_t level) {
    g_config.rssiLevel = level;
}
void MH_sysSetBatteryLevel(int32_t level) {
    g_config.batteryLevel = level;
}

const HandsetStateSources& MH_sysStateSources() {
    return g_sources;
}

// Replaces all three hooks at once, so a record built from scratch drops those of the other
// owners.
void MH_sysSetStateSources(const HandsetStateSources& sources) {
    g_sources = sources;
}
int32_t MH_sysDataCallActive() {
    return sourced(g_sources.dataCallActive);
}
void MH_sysSetDataCallSource(int32_t (*dataCallActive)()) {
    g_sources.dataCallActive = dataCallActive;
}
void MH_sysSetHostAddressSource(HostAddressSource source) {
    g_hostAddress = source;
}
// An empty text has the same effect as null, because dnsServer treats an empty override as none.
void MH_sysSetDnsServer(const char* dottedIpv4) {
    g_dnsOverride = dottedIpv4 ? dottedIpv4 : "";
}
void MH_sysSetWakeupTimer(WakeupTimerSetFn fn) {
    g_wakeupTimer = fn;
}

void MH_sysResetConfig() {
    g_config = ConfigValues{};
}
