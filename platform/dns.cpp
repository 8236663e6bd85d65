/*
 * Builds the query packet for a host, turns the reply into IPv4 addresses, and keeps addresses in
 * a fixed table until their TTLs run out. The parser reads the question, the record owners and the
 * CNAME targets through one bounds-checked name decoder. Sending, receiving and passing parsed
 * results on to the cache are left to the callers. The cache is a single static array that lookups
 * change too: they drop expired addresses and move the entry's rotation.
 */
#include "platform/dns.h"

#include <cstdlib>
#include <cstring>

#include "vm/osdep.h"

namespace {

uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

constexpr int kMaxNameChars = 255;
// A chain of CNAMEs longer than this is not followed further.
constexpr int kChainNames = 8;

struct HostCacheEntry {
    bool inUse;
    char host[65];
    // Stays as it was at insertion: a dropped address leaves -1 in its slot, so the indexes and
    // rotation remain valid.
    int32_t count;
    int32_t addresses[kHostCacheAddresses]; // -1: dropped
    int32_t ttls[kHostCacheAddresses];      // seconds
    int32_t rotation;
    int64_t inserted; // ms
};
HostCacheEntry hostCache[kHostCacheEntries];

// Frees the entry when none of its addresses lives any more: true when it is free.
bool hostCacheExpire(HostCacheEntry& e) {
    if (!e.inUse) {
        return true;
    }
    const int64_t now = osDepCurrentTimeMillis();
    bool alive = false;
    for (int i = 0; i < e.count; i++) {
        if (e.addresses[i] == -1) {
            continue;
        }
        // In 64 bits: a TTL above 24 days would wrap in 32.
        if (e.ttls[i] == 0 || now > e.inserted + int64_t(uint32_t(e.ttls[i])) * 1000) {
            // With a TTL of 60 and insertion at 1000000 ms, the address still lives at 1060000 and
            // is dropped at 1060001. A TTL of 0 is dropped at the first check.
            e.addresses[i] = -1;
        } else {
            alive = true;
        }
    }
    if (!alive) {
        e.inUse = false;
    }
    return !alive;
}

int64_t settingOr(const char* name, int64_t fallback, int64_t low, int64_t high) {
    const char* text = std::getenv(name);
    if (!text || !*text) {
        return fallback;
    }
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // The whole text must be a number from low to high, otherwise fallback is used: for the port,
    // "70000" and "53x" both give 53. strtoll saturates on overflow, which puts such a number out
    // of range too.
    return *end == 0 && v >= low && v <= high ? v : fallback;
}

} // namespace

int32_t dnsBuildQuery(uint8_t* buffer, int32_t size, const char* host) {
    if (!buffer || !host || size < 12) {
        return -1;
    }
    const size_t n = std::strlen(host);
    if (n == 0 || n > 62) {
        return -1;
    }
    // Header, the labels (one length byte per label, the name's bytes less its dots, the end
    // byte), type and class.
    const int64_t total = 12 + int64_t(n) + 2 + 4;
    // Checked once here, so the writes below need no bounds tests of their own. For "a.bc", n is
    // 4: the name takes 1, a, 2, b, c, 0, which is 6 bytes, and total is 22.
    if (total > size) {
        return -1;
    }
    static const uint8_t header[12] = {0, kDnsQueryId, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0};
    std::memcpy(buffer, header, 12);
    int32_t at = 12;
    const char* label = host;
    for (;;) {
        const char* dot = std::strchr(label, '.');
        const size_t length = dot ? size_t(dot - label) : std::strlen(label);
        if (length == 0 || length > 63) {
            return -1;
        }
        buffer[at++] = uint8_t(length);
        std::memcpy(buffer + at, label, length);
        at += int32_t(length);
        if (!dot) {
            break;
        }
        label = dot + 1;
    }
    buffer[at++] = 0;
    buffer[at++] = 0, buffer[at++] = 1; // A
    buffer[at++] = 0, buffer[at++] = 1; // IN
    return at;
}

int32_t dnsReadName(const uint8_t* message, int32_t length, int32_t position, char* out) {
    int32_t at = position;
    int32_t after = -1; // where the name ends in the message, once a pointer was followed
    int32_t used = 0;
    for (;;) {
        if (at < 0 || at >= length) {
            return -1;
        }
        const uint8_t b = message[at];
        if (b >= 0xC0) {
            if (at + 1 >= length) {
                return -1;
            }
            const int32_t target = ((b & 0x3F) << 8) | message[at + 1];
            // Backward only: every hop goes to an earlier byte, so a chain ends.
            if (target >= at) {
                return -1;
            }
            // Only the first pointer fixes the return position, since later ones lie inside other
            // names. "www" at 40 followed by a pointer at 44 returns 46, wherever the pointer
            // leads.
            if (after < 0) {
                after = at + 2;
            }
            at = target;
            continue;
        }
        if (b >= 64) {
            return -1; // a label type that is not defined
        }
        if (b == 0) {
            if (after < 0) {
                after = at + 1;
            }
            break;
        }
        // The extra byte is for the dot; the last dot becomes the terminator, so out holds at most
        // 255 characters and the zero. The limit also ends a loop in which a pointer leads back to
        // labels that run into it again, as each round adds to used.
        if (at + 1 + b > length || used + b + 1 > kMaxNameChars + 1) {
            return -1;
        }
        std::memcpy(out + used, message + at + 1, b);
        used += b;
        out[used++] = '.';
        at += 1 + b;
    }
    // The root name, a lone zero byte, has no text and counts as a failure; used - 1 below would
    // index before out.
    if (used == 0) {
        return -1;
    }
    out[used - 1] = 0; // the last dot
    return after;
}

// On -1 the arrays may already hold addresses from records read before the bad one, so the result
// must be checked before they are used.
int32_t dnsParseAnswer(const uint8_t* message, int32_t length, const char* host, int32_t* addresses,
                       int32_t* ttls, int32_t max) {
    if (!message || !host || length < 12) {
        return -1;
    }
    const uint16_t flags = be16(message + 2);
    if (be16(message) != kDnsQueryId || !(flags & 0x8000) || (flags & 0x0F) != 0) {
        return -1;
    }
    if (be16(message + 4) != 1) {
        return -1;
    }
    const int answers = be16(message + 6);
    char name[kDnsNameBytes];
    int32_t at = dnsReadName(message, length, 12, name);
    if (at < 0 || std::strcmp(name, host) != 0 || at + 4 > length) {
        return -1;
    }
    at += 4;
    // The names whose records count: the host and where its CNAMEs lead.
    char chain[kChainNames][kDnsNameBytes];
    int chainLength = 1;
    // host has just matched a name written by dnsReadName, so it is at most 255 characters and
    // fits.
    std::strcpy(chain[0], host);
    auto inChain = [&](const char* owner) {
        for (int i = 0; i < chainLength; i++) {
            if (std::strcmp(chain[i], owner) == 0) return true;
        }
        return false;
    };
    int32_t stored = 0;
    for (int r = 0; r < answers; r++) {
        char owner[kDnsNameBytes];
        at = dnsReadName(message, length, at, owner);
        if (at < 0 || at + 10 > length) {
            return -1;
        }
        const uint16_t type = be16(message + at);
        const uint16_t rclass = be16(message + at + 2);
        const uint32_t ttl = be32(message + at + 4);
        const uint16_t dataLength = be16(message + at + 8);
        at += 10;
        if (at + dataLength > length) {
            return -1;
        }
        if (type == 1 && rclass == 1 && dataLength == 4 && inChain(owner)) {
            if (stored < max) {
                std::memcpy(&addresses[stored], message + at, 4);
                if (ttls) {
                    ttls[stored] = int32_t(ttl > INT32_MAX ? INT32_MAX : ttl);
                }
                // A zero address is not counted, so the next matching record overwrites its slot.
                if (addresses[stored] != 0) {
                    stored++;
                }
            }
        } else if (type == 5 && inChain(owner)) {
            char target[kDnsNameBytes];
            // The target may end in a pointer to elsewhere in the message, so its end position is
            // used only to detect failure; the step to the next record comes from dataLength.
            if (dnsReadName(message, length, at, target) < 0) {
                return -1;
            }
            if (chainLength < kChainNames && !inChain(target)) {
                std::strcpy(chain[chainLength++], target);
            }
        }
        at += dataLength;
    }
    return stored;
}

int32_t hostCacheAdd(const char* host, const int32_t* addresses, const int32_t* ttls,
                     int32_t count) {
    if (!host || !addresses || !ttls || std::strlen(host) >= 65) {
        return -1;
    }
    for (HostCacheEntry& e : hostCache) {
        if (!hostCacheExpire(e)) {
            continue;
        }
        // Takes the first entry that is free or has fully expired; a live one is not evicted. The
        // reset also sets rotation back to 0.
        e = HostCacheEntry{};
        std::strcpy(e.host, host);
        e.count = count < 0 ? 0 : count > kHostCacheAddresses ? kHostCacheAddresses : count;
        for (int i = 0; i < e.count; i++) {
            e.addresses[i] = addresses[i];
            e.ttls[i] = ttls[i];
        }
        e.inserted = osDepCurrentTimeMillis();
        e.inUse = true;
        return 0;
    }
    return -1;
}

int32_t hostCacheLookup(const char* host) {
    if (!host) {
        return -1;
    }
    for (HostCacheEntry& e : hostCache) {
        if (!e.inUse || std::strcmp(e.host, host) != 0) {
            continue;
        }
        if (hostCacheExpire(e)) {
            return -1;
        }
        for (int tries = 0; tries < e.count; tries++) {
            const int i = e.rotation;
            // count is at least 1 here, since hostCacheExpire frees an entry without addresses.
            // Three live addresses go out as slots 0, 1, 2, 0 over four lookups; a dropped one is
            // stepped over, and count tries visit each slot once.
            e.rotation = (e.rotation + 1) % e.count;
            const int32_t address = e.addresses[i];
            if (address != -1 && e.ttls[i] == 0) {
                e.addresses[i] = -1;
            }
            if (address != -1) {
                return address;
            }
        }
        return -1;
    }
    return -1;
}

void hostCacheClear() {
    for (HostCacheEntry& e : hostCache) {
        e = HostCacheEntry{};
    }
}

uint16_t dnsServerPort() {
    static const uint16_t port = uint16_t(settingOr("HANDEMU_TEST_DNS_PORT", 53, 1, 65535));
    return port;
}

int64_t dnsTimeoutMs() {
    static const int64_t ms = settingOr("HANDEMU_TEST_DNS_TIMEOUT_MS", 5000, 1, 600000);
    return ms;
}
