// The HTTP/1.0 client of Clets (the MC_http* slots): a connection parses its URL, resolves the
// host (a dotted address, a proxy or a lookup), connects a stream socket of the C network API,
// sends one request, reads the status line and the headers, and hands the open socket to the
// Clet, which reads the body itself. Every step that would block goes on in a socket callback;
// the Clet's callback hears the outcome: cb(handle, socket, 0, param) with the headers in,
// cb(handle, -1, -1, param) on failure.
#pragma once

#include <cstdint>

#include "clet.h"

constexpr int32_t kHttpConnections = 10;

int32_t MC_httpOpen(const char* url);
int32_t MC_httpConnect(int32_t handle, MC_HttpCB cb, void* param);
int32_t MC_httpSetRequestMethod(int32_t handle, const char* method, const void* body,
                                int32_t bodyLength);
int32_t MC_httpGetRequestMethod(int32_t handle, char* buffer, int32_t size);
int32_t MC_httpSetRequestProperty(int32_t handle, const char* name, const char* value);
int32_t MC_httpGetRequestProperty(int32_t handle, const char* name, char* buffer, int32_t size);
int32_t MC_httpSetProxy(int32_t handle, int32_t address, int32_t port);
int32_t MC_httpGetProxy(int32_t handle, int32_t* address, int32_t* port);
int32_t MC_httpGetResponseCode(int32_t handle);
int32_t MC_httpGetResponseMessage(int32_t handle, char* buffer, int32_t size);
int32_t MC_httpGetHeaderField(int32_t handle, const char* name, char* buffer, int32_t size);
int32_t MC_httpGetLength(int32_t handle);
int32_t MC_httpGetType(int32_t handle, char* buffer, int32_t size);
int32_t MC_httpGetEncoding(int32_t handle, char* buffer, int32_t size);
int32_t MC_httpClose(int32_t handle);

// Boot: every connection free. The socket layer's owners of descriptors: a connection freed
// with its program, and one whose socket the Clet closed (a busy one fails).
void httpConnectionsReset();
void httpConnFree(int32_t index);
void httpConnDetach(int32_t index);

// The decimal text of a header value: an optional sign, then digits only; anything else 0.
int32_t parseDecimal(const char* text);
