/*
 * Turns key events into committed and pending text through one file-wide composition and one
 * timer. A key is first worked out on a copy of the composition, together with the outputs and
 * what should happen to the timer; imeHandleKeyIf then lets its caller refuse, and only after that
 * stores the copy and touches the timer. An expired timer does not commit by itself: it posts the
 * commit key, which has to come back through the same path as a key press.
 */
#include "platform/ime.h"

#include <cstring>

#include "handset/services/ksc5601.h"
#include "platform/event_queue.h"
#include "vm/timer.h"

namespace {

struct KeyRow {
    char key;
    const char* digits; // mode 2 enters its first character
    // Within this column, and within upper, no character may stand in two rows: multiTap tells a
    // repeated key from a new one by looking for the pending letter in the pressed key's row.
    const char* lower;
    const char* upper;
};

// clang-format off
const KeyRow kKeys[] = {
    {'0', "0", ".,?!", ".,?!"},
    {'1', "1", "@:/", "@:/"},
    {'2', "2", "abc", "ABC"},
    {'3', "3", "def", "DEF"},
    {'4', "4", "ghi", "GHI"},
    {'5', "5", "jkl", "JKL"},
    {'6', "6", "mno", "MNO"},
    {'7', "7", "pqrs", "PQRS"},
    {'8', "8", "tuv", "TUV"},
    {'9', "9", "wxyz", "WXYZ"},
    {'*', "*-)(", "*", "*"},
    {'#', "#PT", "#", "#"},
};
// clang-format on

const char* const kModeNames[kImeModeCount] = {"EN/S", "EN/L", "N123", "KO\0"};

// The Korean mode's syllables by counter.
const char* const kSyllables[] = {"ㄱ", "가", "간", "가", "갈"};
// Must match the number of entries in kSyllables, since koreanKey wraps its index by it.
constexpr int32_t kSyllableCount = 5;

struct Composition {
    int32_t mode = 0;
    uint8_t committed[2] = {};
    int32_t committedLength = 0;
    uint8_t pending[10] = {};
    int32_t pendingLength = 0;
    bool composing = false;
    int32_t koreanCounter = 0;
};

Composition state;
TimerRecord commitTimer;

enum class TimerStep { Keep, Cancel, Restart };

const KeyRow* rowOf(int8_t key) {
    for (const KeyRow& row : kKeys) {
        if (row.key == key) return &row;
    }
    return nullptr;
}

// n may be at most 2, the size of committed; there is no check here.
void setCommitted(Composition& c, const uint8_t* bytes, int32_t n) {
    std::memcpy(c.committed, bytes, size_t(n));
    c.committedLength = n;
}

void setPending(Composition& c, const uint8_t* bytes, int32_t n) {
    std::memcpy(c.pending, bytes, size_t(n));
    c.pendingLength = n;
}

void setPendingLetter(Composition& c, char letter) {
    const uint8_t b = uint8_t(letter);
    setPending(c, &b, 1);
}

// The pending text becomes the committed one (at most the 2 bytes the committed text holds).
void commitPending(Composition& c) {
    setCommitted(c, c.pending, c.pendingLength < 2 ? c.pendingLength : 2);
}

// The same key again steps through its letters and commits nothing: with "abc" pending a becomes
// b, and c wraps to a, (2 + 1) % 3 = 0. Another key commits the pending letter and starts its own
// row, so 2 then 3 commits a and leaves d pending.
void multiTap(Composition& c, const KeyRow& row) {
    const char* letters = c.mode == 1 ? row.upper : row.lower;
    const int32_t count = int32_t(std::strlen(letters));
    if (!c.composing) {
        // A one-letter key left its letter pending without composing: it is entered now
        // rather than lost under the new one.
        c.committedLength = 0;
        if (c.pendingLength > 0) commitPending(c);
        setPendingLetter(c, letters[0]);
        c.composing = count > 1;
        return;
    }
    const char* at = c.pendingLength == 1 ? std::strchr(letters, char(c.pending[0])) : nullptr;
    // strchr also matches the terminating NUL, so a pending byte of 0 would count as found without
    // the test of *at.
    if (at && *at) {
        c.committedLength = 0;
        setPendingLetter(c, letters[(at - letters + 1) % count]);
        return;
    }
    // Must come before the new letter is set, which overwrites the pending bytes.
    commitPending(c);
    setPendingLetter(c, letters[0]);
}

// Each press replaces the pending syllable with the next of the list, whichever key it was; the
// text is committed only by the commit key, as this mode starts no timer.
void koreanKey(Composition& c) {
    c.committedLength = 0;
    const char* syllable = ksc(kSyllables[c.koreanCounter]);
    setPending(c, reinterpret_cast<const uint8_t*>(syllable), 2);
    c.koreanCounter = (c.koreanCounter + 1) % kSyllableCount;
}

// The outputs as the composition holds them.
void describe(const Composition& c, ImeOutcome& out) {
    out.written = true;
    out.committedLength = c.committedLength;
    std::memcpy(out.committed, c.committed, sizeof out.committed);
    out.pendingLength = c.pendingLength < 2 ? c.pendingLength : 2;
    std::memcpy(out.pending, c.pending, sizeof out.pending);
}

// What the key does to the composition (into next) and to the timer; nothing changes here.
ImeOutcome work(int32_t key, int32_t type, Composition& next, TimerStep& timer) {
    ImeOutcome out;
    next = state;
    timer = TimerStep::Keep;
    // Only the low byte counts, so the commit key -99 is recognised after the cut as well.
    const int8_t code = int8_t(key);
    if (type != kImePressed && type != kImeRepeated) return out;
    if (code == kImeCommitKey) {
        timer = TimerStep::Cancel;
        // With nothing pending the outputs stay unwritten, but the timer is still cancelled.
        if (next.pendingLength == 0) return out;
        commitPending(next);
        next.pendingLength = 0;
        next.composing = false;
        describe(next, out);
        return out;
    }
    // A key the table lacks leaves everything as it is, the timer included.
    const KeyRow* row = rowOf(code);
    if (!row) return out;
    timer = TimerStep::Cancel;
    switch (next.mode) {
    case 2:
        setCommitted(next, reinterpret_cast<const uint8_t*>(row->digits), 1);
        next.pendingLength = 0;
        break;
    case 3: koreanKey(next); break;
    // The outputs are written with the zero lengths imeSetMode left, while the answer stays 0.
    case 4: describe(next, out); return out; // nothing composed
    default:
        timer = TimerStep::Restart;
        multiTap(next, *row);
        break;
    }
    describe(next, out);
    out.answer = 1;
    return out;
}

void commitTimerExpired(TimerRecord*) {
    MV_postHandsetEvent(HANDSET_KEY_PRESS, kImeCommitKey);
}

void stepTimer(TimerStep step) {
    if (step == TimerStep::Keep) return;
    // Cancelling first makes every letter key start the full 3000 ms again.
    gtimer_cancel(&commitTimer);
    if (step == TimerStep::Restart) gtimer_set(&commitTimer, kImeCommitMillis, commitTimerExpired);
}

} // namespace

int32_t imeGetModeCount() {
    return kImeModeCount;
}

const char* const* imeGetModeNames() {
    return kModeNames;
}

int32_t imeGetMode() {
    return state.mode;
}

int32_t imeSetMode(int32_t mode) {
    // Mode 4 is accepted although imeGetModeCount reports 4 modes, 0 to 3.
    if (mode < 0 || mode > 4) return 0;
    state.mode = mode;
    imeReset();
    return 1;
}

// Pending text is dropped, not committed. The mode and the Korean counter survive, so a return to
// Korean goes on from the syllable it had reached.
void imeReset() {
    state.composing = false;
    state.committedLength = 0;
    state.pendingLength = 0;
    std::memset(state.committed, 0, sizeof state.committed);
    std::memset(state.pending, 0, sizeof state.pending);
    gtimer_cancel(&commitTimer);
    gtimer_init(&commitTimer);
}

ImeOutcome imeHandleKeyIf(int32_t key, int32_t type, bool (*accept)(const ImeOutcome&, void*),
                          void* context) {
    Composition next;
    TimerStep timer;
    ImeOutcome out = work(key, type, next, timer);
    // Refusing leaves state and timer untouched, because work has written only to the locals.
    if (accept && !accept(out, context)) return out;
    state = next;
    stepTimer(timer);
    return out;
}

int32_t imeHandleKey(int32_t key, int32_t type, char* committed, int32_t* committedLength,
                     char* pending, int32_t* pendingLength) {
    ImeOutcome out = imeHandleKeyIf(key, type, nullptr, nullptr);
    // When nothing was written the caller's buffers and lengths keep their old values. The text is
    // not NUL-terminated, and any null output is skipped.
    if (out.written) {
        if (committed) std::memcpy(committed, out.committed, size_t(out.committedLength));
        if (committedLength) *committedLength = out.committedLength;
        if (pending) std::memcpy(pending, out.pending, size_t(out.pendingLength));
        if (pendingLength) *pendingLength = out.pendingLength;
    }
    return out.answer;
}

void imeBootInit() {
    state = Composition{};
    gtimer_init(&commitTimer);
}

bool imeCommitTimerArmed() {
    return gtimer_queued(&commitTimer);
}
