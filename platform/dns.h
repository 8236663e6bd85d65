// The DNS messages of host lookups (RFC 1035 wire form, A records of class IN only) and the
// host cache that Java lookups keep: the query builder, the answer parser and the name reader.
#pragma once

#include <cstdint>

constexpr int32_t kDnsMessageBytes = 512;
constexpr uint16_t kDnsQueryId = 8;
// Names as the parser hands them out: at most 255 characters.
constexpr int32_t kDnsNameBytes = 256;
constexpr int32_t kHostCacheEntries = 10;
constexpr int32_t kHostCacheAddresses = 5;

// The query for host (recursion desired, one question of type A, class IN) into buffer: its
// length, or -1 when size is below 12, the name is over 62 characters, a label is empty or
// over 63 characters, or the message does not fit.
int32_t dnsBuildQuery(uint8_t* buffer, int32_t size, const char* host);

// One domain name at position into out (kDnsNameBytes): the position after it, or -1. A
// compression pointer may end the name after any label; it must point before itself.
int32_t dnsReadName(const uint8_t* message, int32_t length, int32_t position, char* out);

// The addresses (network order) the answer to our query for host holds, at most max, with
// their TTLs in seconds when ttls is not null: how many, or -1. Only a response (the QR bit)
// to our query id with response code 0, whose question is host, counts; of its answer
// records, only A records of host and of the names its CNAME records lead to.
int32_t dnsParseAnswer(const uint8_t* message, int32_t length, const char* host, int32_t* addresses,
                       int32_t* ttls, int32_t max);

// The host cache of Java lookups. Add: 0, or -1 (no name, a name of 65 characters or more,
// every entry live). Lookup: an address, the entry's live ones in turn, or -1.
int32_t hostCacheAdd(const char* host, const int32_t* addresses, const int32_t* ttls,
                     int32_t count);
int32_t hostCacheLookup(const char* host);
void hostCacheClear();

// Where lookups send their queries: port 53, unless the test setting HANDEMU_TEST_DNS_PORT
// (read once) names another; and how long a lookup waits for each server: DNS_TIMEOUT
// (5000 ms), unless HANDEMU_TEST_DNS_TIMEOUT_MS (read once) says otherwise.
uint16_t dnsServerPort();
int64_t dnsTimeoutMs();
