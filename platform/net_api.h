// The network group of the applet table: the packet-data session for Clets, stream and
// datagram sockets over the shared descriptors, one-shot readiness callbacks, the dispatcher
// a Clet calls with program event 4098, byte order and address texts. No call blocks: what
// cannot finish at once answers -19 (the session 0) and completes through a callback.
#pragma once

#include <cstdint>

#include "clet.h"

int32_t MC_netConnect(MC_NetSessionCB cb, void* param);
void MC_netClose();
int32_t MC_netSocket(int32_t domain, int32_t type);
int32_t MC_netSocketBind(int32_t handle, int32_t address, int32_t port);
int32_t MC_netSocketConnect(int32_t handle, int32_t address, int32_t port, MC_NetCB cb,
                            void* param);
int32_t MC_netSocketWrite(int32_t handle, const void* data, int32_t length);
int32_t MC_netSocketRead(int32_t handle, void* buffer, int32_t size);
int32_t MC_netSocketSendTo(int32_t handle, const void* data, int32_t length, int32_t address,
                           int32_t port);
int32_t MC_netSocketRcvFrom(int32_t handle, void* buffer, int32_t size, int32_t* address,
                            int16_t* port);
int32_t MC_netSetWriteCB(int32_t handle, MC_NetCB cb, void* param);
int32_t MC_netSetReadCB(int32_t handle, MC_NetCB cb, void* param);
int32_t MC_netSocketClose(int32_t handle);
int32_t MC_netGetMaxPacketLength();
int32_t MC_netNotSupported(int32_t any, int32_t flag);
void MC_netHandleEvent(int32_t descriptor, int32_t bits);

uint32_t MC_netHostToNetLong(uint32_t value);
uint32_t MC_netHostToNetShort(uint32_t value);
uint32_t MC_netNetToHostLong(uint32_t value);
uint32_t MC_netNetToHostShort(uint32_t value);
// Dotted-quad text: the address with the first number in the lowest byte; -1 on any error.
int32_t MC_netAddrFromText(const char* text);
// Writes the address as dotted text (lowest byte first); answers the address of the NUL.
char* MC_netAddrToText(int32_t address, char* buffer);
