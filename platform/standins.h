// Entries that the platform (from platform/platform_hooks.cpp and the event queue) or the
// shell (the control dialog) calls before their owners have landed. Each stand-in in
// platform/standins.cpp goes in the same change that lands the real entry; the declaration then
// moves to its owner's header.
#pragma once

#include <cstdint>

// The short-message store, started at every boot.
void MH_smsInit();
// What a program holds of serial ports, released when it ends.
void serialProgramCleanup(int programIndex);
// Serial notifications of MV_postHandsetEvent (code 10): arg is the address of the notifier's
// record.
void queueSerialNotification(intptr_t record);

// Handset services of the control dialog. The short-message store takes a message that arrived
// (text and call-back number) and answers whether it stored it.
bool MH_smsAddIncoming(const char* text, const char* callback);
