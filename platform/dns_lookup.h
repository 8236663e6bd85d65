// Host lookups of Clets (MC_netGetHostAddr): a query over a datagram socket of the C network
// API to the DNS server, the answer through the socket's callbacks, the first address to the
// Clet's callback. A lookup that hears nothing for the DNS timeout fails like a socket that
// failed: its socket's failure event is posted to the Clet, whose dispatch reports -1.
#pragma once

#include <cstdint>

#include "clet.h"

constexpr int32_t kDnsLookups = 10;

// server -1: the configuration's "DNS". 0 started (the callback follows, or ran already);
// -9 no server or no callback; -1 failure (no free lookup, no socket, an unusable name).
int32_t MC_netGetHostAddr(int32_t server, const char* name, MC_HostAddrCB cb, void* param);

// Boot: every lookup free. The socket layer's owners of descriptors: a lookup freed with its
// program (no callback), and one whose socket the Clet closed (it fails: callback -1).
void dnsLookupsReset();
void dnsLookupFree(int32_t index);
void dnsLookupDetach(int32_t index);
