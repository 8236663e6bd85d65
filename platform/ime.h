// The input method: multi-tap letters on the digit keys (lower or upper case), digits and
// symbols, and a Korean mode. One composition serves the whole system (the Java class
// InputMethodHandler through its natives, Clets through nEnv, the C Text component through
// capiHooks): the mode, the committed and the pending text, the composing flag, the Korean
// counter and the commit timer. A multi-tap key that is not pressed again within 3000 ms has
// the timer post the commit key -99 as a key press; fed back in, it commits the pending
// character. VM thread only.
#pragma once

#include <cstdint>

#include "handset/services/handset_events.h"

constexpr int32_t kImeCommitKey = -99;
constexpr int32_t kImeModeCount = 4;
constexpr int64_t kImeCommitMillis = 3000;

// Event types of imeHandleKey (MV_postHandsetEvent's key codes).
constexpr int32_t kImePressed = HANDSET_KEY_PRESS;
constexpr int32_t kImeReleased = HANDSET_KEY_RELEASE;
constexpr int32_t kImeRepeated = HANDSET_KEY_REPEAT;

int32_t imeGetModeCount();
// The four mode names, each exactly 4 characters: "EN/S", "EN/L", "N123", "KO" and two NULs.
const char* const* imeGetModeNames();
int32_t imeGetMode();
// Modes 0 lower-case letters, 1 upper-case letters, 2 digits and symbols, 3 Korean, 4 nothing
// composed: stores it, resets the composition and answers 1; any other value answers 0.
int32_t imeSetMode(int32_t mode);
// The composition emptied and the commit timer stopped.
void imeReset();

// One key event: the key as a signed byte, type 2 pressed, 3 released, 4 repeated. Answers 1
// when the key composed something; the outputs (at most 2 bytes each) then hold the text
// entered for good and the character still pending. The commit key answers 0 but writes the
// committed character when one was pending. Keys without a row of the key table, releases,
// other types and mode 4 answer 0 and change nothing.
int32_t imeHandleKey(int32_t key, int32_t type, char* committed, int32_t* committedLength,
                     char* pending, int32_t* pendingLength);

// What a key does, worked out before anything changes.
struct ImeOutcome {
    int32_t answer = 0;
    bool written = false; // whether the outputs are written
    uint8_t committed[2] = {};
    int32_t committedLength = 0;
    uint8_t pending[2] = {};
    int32_t pendingLength = 0;
};
// imeHandleKey for callers that check where the outputs go first: accept sees the outcome and
// answers whether it may happen; when it answers false, nothing changes (timer included).
ImeOutcome imeHandleKeyIf(int32_t key, int32_t type, bool (*accept)(const ImeOutcome&, void*),
                          void* context);

// Every boot: mode 0, the composition and the Korean counter empty, the commit timer made
// anew (the timer queue forgets it).
void imeBootInit();
bool imeCommitTimerArmed();
