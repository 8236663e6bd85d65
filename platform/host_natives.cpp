// Natives of com.tolven.javax.microedition.io.host: the DNS query and answer codec, the host
// cache and the DNS settings behind the Java lookup host.getAddr.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "handset/services/config.h"
#include "platform/dns.h"
#include "platform/lcdui_natives.h"
#include "platform/net_api.h"
#include "vm/java_string.h"
#include "vm/nativestack.h"
#include "vm/osdep.h"

using namespace lcdui;

namespace {

// The byte text of a host name, or null for none and for a name too long to be one (it is
// never cut to a shorter name).
const char* hostText(Ref name, char (&text)[kDnsNameBytes]) {
    // A count equal to kDnsNameBytes is refused too, because the buffer must also hold the closing
    // NUL.
    if (!objectHolds(name, kStringBytes) || fieldWord(name, kStringCountOffset) >= kDnsNameBytes) {
        return nullptr;
    }
    return rvk_stringToCString(name, text, sizeof text);
}

// A configuration value converted to an address (network order), or -1.
int32_t configuredAddress(const char* key) {
    char value[32];
    // A missing setting and a malformed one both give -1. The buffer is read only after a
    // successful lookup, since it starts uninitialised.
    return MH_sysGetProperty(key, value, sizeof value) == 0 ? MC_netAddrFromText(value) : -1;
}

} // namespace

// Builds the query into the caller's array and pushes dnsBuildQuery's result, or -1 when the name
// or the array is unusable.
HM_NATIVE(Java_com_tolven_javax_microedition_io_host_mkquery) {
    NativeArgs a(3, false);
    char text[kDnsNameBytes];
    const char* host = hostText(a.ref(0), text);
    uint32_t n = 0;
    uint8_t* buffer = primitiveArray(a.ref(1), kByteArray, &n);
    // The length the caller names, but never past the array.
    const int32_t length = std::min<int64_t>(a.i(2), n);
    nativePush(uint32_t(host && buffer ? dnsBuildQuery(buffer, length, host) : -1));
}

// Parses a DNS answer into two parallel arrays, addresses and their TTLs, and pushes how many
// entries were found.
HM_NATIVE(Java_com_tolven_javax_microedition_io_host_analysisWithTTL) {
    NativeArgs a(5, false);
    char text[kDnsNameBytes];
    const char* host = hostText(a.ref(0), text);
    uint32_t n = 0, addressCount = 0, ttlCount = 0;
    const uint8_t* message = primitiveArray(a.ref(1), kByteArray, &n);
    auto* addresses =
        reinterpret_cast<int32_t*>(primitiveArray(a.ref(3), kIntArray, &addressCount));
    auto* ttls = reinterpret_cast<int32_t*>(primitiveArray(a.ref(4), kIntArray, &ttlCount));
    int32_t found = -1;
    if (host && message && addresses && ttls) {
        // Clamped in 64 bits, so a negative length becomes 0 rather than a large unsigned number,
        // and 600 for a 512-byte array becomes 512.
        const int32_t length = int32_t(std::clamp<int64_t>(a.i(2), 0, n));
        // Entry i is written to both arrays, so the shorter one sets the limit.
        const int32_t max = int32_t(std::min(addressCount, ttlCount));
        found = dnsParseAnswer(message, length, host, addresses, ttls, max);
        for (int32_t i = 0; i < found; i++) {
            osDepPrintf("TTL: %d\n", int(ttls[i]));
            osDepPrintf("IP: 0x%x\n", unsigned(addresses[i]));
        }
        osDepPrintf("resolved IP count for %s is %d\n", host, int(found));
    }
    // Java sees only a positive count or 0: a parse error, an unusable argument and an answer
    // without addresses look the same.
    nativePush(uint32_t(found > 0 ? found : 0));
}

// Pushes the cached address, or -1 when the name is unusable.
HM_NATIVE(Java_com_tolven_javax_microedition_io_host_getSavedIP) {
    NativeArgs a(1, false);
    char text[kDnsNameBytes];
    const char* host = hostText(a.ref(0), text);
    nativePush(uint32_t(host ? hostCacheLookup(host) : -1));
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_host_addIntoHostTable) {
    NativeArgs a(4, false);
    char text[kDnsNameBytes];
    const char* host = hostText(a.ref(0), text);
    uint32_t addressCount = 0, ttlCount = 0;
    auto* addresses =
        reinterpret_cast<int32_t*>(primitiveArray(a.ref(1), kIntArray, &addressCount));
    auto* ttls = reinterpret_cast<int32_t*>(primitiveArray(a.ref(2), kIntArray, &ttlCount));
    if (host && addresses && ttls) {
        // The count the caller names is cut to the shorter array, and a negative one becomes 0 in
        // the call below. With arrays of 4 and 3 entries, a count of 10 stores 3.
        const int64_t count = std::min<int64_t>({a.i(3), addressCount, ttlCount});
        hostCacheAdd(host, addresses, ttls, int32_t(std::max<int64_t>(count, 0)));
    }
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_host_convert) {
    NativeArgs a(1, false);
    char text[kDnsNameBytes];
    const char* host = hostText(a.ref(0), text);
    nativePush(uint32_t(host ? MC_netAddrFromText(host) : -1));
}

// The address is pushed in network order as converted, unlike getDNSServerIP, which swaps its
// bytes.
HM_NATIVE(Java_com_tolven_javax_microedition_io_host_getDefaultDNSServerIP) {
    nativePush(uint32_t(configuredAddress("DEFAULT_DNS_IP")));
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_host_getDNSServerIP) {
    NativeArgs a(1, false);
    // Selector 0 reads the first server; every other value reads the second.
    const int32_t address = configuredAddress(a.i(0) == 0 ? "DNS" : "DNS2");
    nativePush(address == -1 ? uint32_t(-1) : __builtin_bswap32(uint32_t(address)));
}

// The configured timeout wins. The environment variable's presence only decides whether
// dnsTimeoutMs is asked; with neither, Java gets -1. The result is a long, so it needs
// nativePushLong.
HM_NATIVE(Java_com_tolven_javax_microedition_io_host_getDNSTimeout) {
    char value[10];
    int64_t ms = -1;
    if (MH_sysGetProperty("DNSTIMEOUT", value, sizeof value) == 0) {
        ms = std::atoll(value);
    } else if (std::getenv("HANDEMU_TEST_DNS_TIMEOUT_MS")) {
        ms = dnsTimeoutMs();
    }
    nativePushLong(ms);
}

HM_NATIVE(Java_com_tolven_javax_microedition_io_host_getDNSPort) {
    nativePush(dnsServerPort());
}
