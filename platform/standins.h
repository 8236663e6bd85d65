// Entries that the host layer and start-up call before their owners have landed. Each stand-in
// in platform/standins.cpp goes in the same change that lands the real entry; the declaration
// then moves to its owner's header.
#pragma once

#include <cstdint>

// Handset events into the VM (code 5: the system timer fired). Answers 1 unless refused.
int MV_postHandsetEvent(int32_t code, intptr_t arg);
// Empties the system event queue at boot.
void resetEventQueue();
// Boots and runs the VM on the calling thread; returns when the last program has ended.
int MV_startVM(int resume, const char* mainClass, const char* classPath, const char* argumentText);
// Host sockets and the short-message store, started at every boot.
int MH_netInit();
void MH_smsInit();
// A program event into the system event queue: target program (or -3 for the exit notice),
// code and two words. Answers 1 when queued.
int MN_postProgramEvent(int32_t target, int32_t code, int32_t a, int32_t b);
// The socket descriptor table and the media devices, reset at every boot.
void MN_netInit();
void mediaInitDevices();
// What a program holds of media, network (sockets, HTTP, lookups, queued events) and serial
// ports, released when it ends.
void mediaProgramCleanup(int programIndex);
void netFreeProgramResources(int programIndex);
void serialProgramCleanup(int programIndex);
