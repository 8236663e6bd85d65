#include "platform/dns_lookup.h"

#include <arpa/inet.h>

#include <cstring>
#include <string>

#include "handset/services/config.h"
#include "platform/dns.h"
#include "platform/event_queue.h"
#include "platform/net_api.h"
#include "platform/socket_desc.h"
#include "vm/timer.h"

namespace {

struct DnsLookup {
    bool inUse = false;
    uint32_t generation = 0;
    int32_t socket = -1; // the C socket handle
    std::string host;
    int32_t server = 0; // network order
    uint8_t query[kDnsMessageBytes] = {};
    int32_t queryLength = 0;
    MC_HostAddrCB cb = nullptr;
    void* param = nullptr;
    int32_t program = 0;
    TimerRecord timer{};
};
DnsLookup lookups[kDnsLookups];
uint32_t nextGeneration = 0;

// What the socket callbacks get as their parameter: the lookup's slot and generation, so a
// callback that outlives its lookup finds nothing.
void* tokenOf(const DnsLookup& l) {
    return reinterpret_cast<void*>(uintptr_t(l.generation) << 4 | uintptr_t(&l - lookups));
}
DnsLookup* lookupOf(void* token) {
    const uintptr_t t = reinterpret_cast<uintptr_t>(token);
    DnsLookup& l = lookups[(t & 15) % kDnsLookups];
    return l.inUse && uintptr_t(l.generation) == t >> 4 ? &l : nullptr;
}

// Frees the lookup and its socket without a word to the Clet.
void release(DnsLookup& l) {
    gtimer_cancel(&l.timer);
    if (l.socket >= 0) {
        SocketDesc& d = socketDescs[l.socket];
        d.dnsLookup = -1;
        if (d.inUse) {
            MN_socketClose(&d);
        }
    }
    l.inUse = false;
    l.socket = -1;
    l.host.clear();
    l.cb = nullptr;
}

// The lookup's one report: released first, then the Clet's callback.
void finish(DnsLookup& l, int32_t address) {
    const MC_HostAddrCB cb = l.cb;
    void* param = l.param;
    release(l);
    if (cb) {
        cb(address, param);
    }
}

uint16_t serverPortNet() {
    return htons(dnsServerPort());
}

void readReady(int32_t handle, int32_t status, void* token);

// Receives what came: 1 the lookup is done (reported), 0 it waits for more, -1 it failed.
// Datagrams from anyone but the server asked, and messages that are no reply to the query,
// are passed over.
int tryReceive(DnsLookup& l) {
    for (;;) {
        uint8_t message[kDnsMessageBytes];
        int32_t from = 0;
        int16_t fromPort = 0;
        const int32_t n = MC_netSocketRcvFrom(l.socket, message, sizeof message, &from, &fromPort);
        if (n == -19) {
            return MC_netSetReadCB(l.socket, readReady, tokenOf(l)) == 0 ? 0 : -1;
        }
        if (n < 0) {
            return -1;
        }
        if (from != l.server || uint16_t(fromPort) != serverPortNet() || n < 4 || message[0] != 0 ||
            message[1] != kDnsQueryId || !(message[2] & 0x80)) {
            continue;
        }
        int32_t addresses[kHostCacheAddresses];
        const int32_t count =
            dnsParseAnswer(message, n, l.host.c_str(), addresses, nullptr, kHostCacheAddresses);
        finish(l, count > 0 ? addresses[0] : -1);
        return 1;
    }
}

void readReady(int32_t, int32_t status, void* token) {
    DnsLookup* l = lookupOf(token);
    if (l && (status != 0 || tryReceive(*l) < 0)) {
        finish(*l, -1);
    }
}

void writeReady(int32_t, int32_t status, void* token);

// Sends the kept query: 1 sent, 0 waiting for room, -1 failed.
int sendQuery(DnsLookup& l) {
    const int32_t r =
        MC_netSocketSendTo(l.socket, l.query, l.queryLength, l.server, serverPortNet());
    if (r == -19) {
        return MC_netSetWriteCB(l.socket, writeReady, tokenOf(l)) == 0 ? 0 : -1;
    }
    return r >= 0 ? 1 : -1;
}

void writeReady(int32_t, int32_t status, void* token) {
    DnsLookup* l = lookupOf(token);
    if (!l) {
        return;
    }
    const int sent = status == 0 ? sendQuery(*l) : -1;
    if (sent < 0 || (sent == 1 && tryReceive(*l) < 0)) {
        finish(*l, -1);
    }
}

// No answer in time: the socket's failure event goes to the Clet, whose dispatch calls the
// read callback with -1. A full event queue is tried again shortly.
void timedOut(TimerRecord* record) {
    for (DnsLookup& l : lookups) {
        if (&l.timer == record && l.inUse && l.socket >= 0) {
            if (!MN_postProgramEvent(l.program, CLET_NET_EVENT, socketDescs[l.socket].id, 8)) {
                gtimer_set(&l.timer, 10, timedOut);
            }
        }
    }
}

} // namespace

int32_t MC_netGetHostAddr(int32_t server, const char* name, MC_HostAddrCB cb, void* param) {
    if (server == -1) {
        char dns[512];
        if (MH_sysGetProperty("DNS", dns, sizeof dns) != 0 ||
            (server = MC_netAddrFromText(dns)) == -1) {
            return -9;
        }
    }
    if (!cb || !name) {
        return -9;
    }
    DnsLookup* l = nullptr;
    for (DnsLookup& candidate : lookups) {
        if (!candidate.inUse) {
            l = &candidate;
            break;
        }
    }
    if (!l) {
        return -1;
    }
    l->inUse = true;
    nextGeneration = (nextGeneration % 0x0FFFFFFFu) + 1;
    l->generation = nextGeneration;
    l->host = name;
    l->server = server;
    l->cb = cb;
    l->param = param;
    l->program = netCallerIndex();
    l->socket = -1;
    gtimer_init(&l->timer);
    const int32_t socket = MC_netSocket(2, 2);
    if (socket < 0) {
        release(*l);
        return -1;
    }
    l->socket = socket;
    socketDescs[socket].dnsLookup = int32_t(l - lookups);
    // An ephemeral port: 53 needs root and clashes with the host's own resolver.
    l->queryLength = dnsBuildQuery(l->query, sizeof l->query, name);
    if (MC_netSocketBind(socket, 0, 0) != 0 || l->queryLength < 0) {
        release(*l);
        return -1;
    }
    gtimer_set(&l->timer, dnsTimeoutMs(), timedOut);
    const int sent = sendQuery(*l);
    if (sent < 0 || (sent == 1 && tryReceive(*l) < 0)) {
        release(*l);
        return -1;
    }
    return 0;
}

void dnsLookupsReset() {
    for (DnsLookup& l : lookups) {
        l = DnsLookup{};
    }
}

void dnsLookupFree(int32_t index) {
    if (index >= 0 && index < kDnsLookups && lookups[index].inUse) {
        release(lookups[index]);
    }
}

void dnsLookupDetach(int32_t index) {
    if (index < 0 || index >= kDnsLookups || !lookups[index].inUse) {
        return;
    }
    DnsLookup& l = lookups[index];
    // The socket is the closer's now.
    l.socket = -1;
    finish(l, -1);
}
