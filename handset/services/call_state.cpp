/*
 * Keeps one atomic call state that ending or rejecting sets to idle and accepting to connected;
 * placing a call fails and leaves it unchanged.
 */
#include "handset/services/call_state.h"

#include <atomic>

namespace {
std::atomic<int32_t> state{kCallIdle};
}

int32_t MH_callPlace(const char*) {
    return -1;
}

void MH_callEnd() {
    MH_callSetState(kCallIdle);
}

void MH_callReject() {
    MH_callSetState(kCallIdle);
}

void MH_callAccept() {
    MH_callSetState(kCallConnected);
}

void MH_callSetState(int32_t s) {
    state.store(s, std::memory_order_relaxed);
}

int32_t MH_callGetState() {
    return state.load(std::memory_order_relaxed);
}
