// Handset configuration values: properties read and written by key, the ESN, the parameter
// slots, the list of devices whose plug events are suppressed ("/W/oemdev"), device-management
// record and alarms.
#pragma once

#include <cstdint>
#include <string>

int32_t MH_sysGetProperty(const char* key, char* buffer, int32_t length);
// The billing gateway (host, ':', port) that BILL_GW_IP starts with and "BILL_IP_DEF" restores.
inline constexpr const char* kDefaultBillingGateway = "127.0.0.1:7000";
int32_t MH_sysSetProperty(const char* key, const char* value);

// 8 letters and a NUL into buffer; kind 'M' uses the base letter 'A', any other 'G'.
int32_t MH_sysMakeEsn(char* buffer, int32_t kind);

void MH_sysNoEvtAdd(const char* name);
void MH_sysNoEvtDel(const char* name);
void MH_sysNoEvtWrite(const uint8_t* bytes, int32_t length);
bool MH_sysEventAllowed(const char* name);

struct DmInfo {
    char model[10];
    char serial[16];
    int16_t values[11];
};
static_assert(sizeof(DmInfo) == 48);

int32_t MH_sysGetDMInfo(DmInfo* record);
int32_t MH_sysSetAlarm(const char* name, const char* text, int32_t minutes);
void MH_sysCancelAlarm(const char* name, const char* text);
void* MH_sysConfirmAlarm(int32_t unused);
void MH_sysPutChar(int32_t ch);
void MH_sysAckEvent(int32_t code);

// Levels the control dialog changes.
void MH_sysSetRssiLevel(int32_t level);
void MH_sysSetBatteryLevel(int32_t level);

// State other services own; each answers 0 until its owner installs it.
struct HandsetStateSources {
    int32_t (*dataCallActive)() = nullptr; // the socket layer's data-call flag
    int32_t (*storedMessages)() = nullptr; // short messages in the store
    int32_t (*ma3Bound)() = nullptr;       // whether the MA-3 sound library is bound
};
// Each owner installs its own entry: read the record, change that entry, set it back.
const HandsetStateSources& MH_sysStateSources();
void MH_sysSetStateSources(const HandsetStateSources& sources);
// The socket layer's data-call flag (0 until it installs its source).
int32_t MH_sysDataCallActive();
// One source alone, the others kept (each owner installs its own).
void MH_sysSetDataCallSource(int32_t (*dataCallActive)());

// The host's name and first IPv4 address in dotted form; false without network. Tests replace it.
using HostAddressSource = bool (*)(std::string& hostName, std::string& dottedIpv4);
void MH_sysSetHostAddressSource(HostAddressSource source); // null restores the host lookup

// Default DNS server of the DNS keys: the host's first IPv4 name server, else this one.
inline constexpr const char* kFallbackDnsServer = "168.126.63.1";
void MH_sysSetDnsServer(const char* dottedIpv4); // null restores the host's

// Back to the values of a fresh start (tests).
void MH_sysResetConfig();

// Fires after `ms` milliseconds by posting phone event 39 with the name and text (the handset
// window's wake-up timers). Installed by the window; answers the number of wake-ups so far.
using WakeupTimerSetFn = int32_t (*)(const char* name, const char* text, int32_t ms);
void MH_sysSetWakeupTimer(WakeupTimerSetFn fn);
