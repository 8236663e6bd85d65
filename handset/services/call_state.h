// The call state that the telephony natives and the control dialog write: 1 idle, 3 connected.
// Nothing of the handset reads it; the call natives and the messages' services may. Any thread.
#pragma once

#include <cstdint>

enum CallState : int32_t {
    kCallIdle = 1,
    kCallConnected = 3,
};

// Placing calls is not supported: -1.
int32_t MH_callPlace(const char* number);
void MH_callEnd();    // idle
void MH_callReject(); // idle
void MH_callAccept(); // connected
// The control dialog's buttons set the state directly.
void MH_callSetState(int32_t state);
int32_t MH_callGetState();
