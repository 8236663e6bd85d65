// Entries that the platform (from platform/platform_hooks.cpp and the event queue) or the
// shell (the control dialog) calls before their owners have landed. Each stand-in in
// platform/standins.cpp goes in the same change that lands the real entry; the declaration then
// moves to its owner's header.
#pragma once

#include <cstdint>

// The short-message store, started at every boot.
void MH_smsInit();
// Handset services of the control dialog. The short-message store takes a message that arrived
// (text and call-back number) and answers whether it stored it.
bool MH_smsAddIncoming(const char* text, const char* callback);
