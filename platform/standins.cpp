// Thin stand-ins, each replaced by its owner (see platform/standins.h).
#include "platform/standins.h"

#include <cstring>

void MH_smsInit() {}

void mediaInitDevices() {}

void mediaProgramCleanup(int) {}

void serialProgramCleanup(int) {}

void queueSerialNotification(intptr_t) {}

void mediaHandleEvent(intptr_t) {}

// No store yet: the message counts as stored, so that its event is posted.
bool MH_smsAddIncoming(const char*, const char*) {
    return true;
}

void MH_vibControl(int32_t, int32_t) {}

void MH_callSetState(int32_t) {}

namespace {
const char* const kLetters[] = {".,?!", "@:/", "abc",  "def", "ghi",
                                "jkl",  "mno", "pqrs", "tuv", "wxyz"};
char pendingLetter; // 0: nothing pending
bool composingLetter;
} // namespace

int32_t imeHandleKey(int32_t key, int32_t type, char* committed, int32_t* committedLength,
                     char* pending, int32_t* pendingLength) {
    const int8_t code = int8_t(key);
    if (type == 3 || (type != 2 && type != 4)) {
        return 0;
    }
    if (code == -99) {
        if (!pendingLetter) return 0;
        committed[0] = pendingLetter;
        *committedLength = 1;
        *pendingLength = 0;
        pendingLetter = 0;
        composingLetter = false;
        return 0;
    }
    *committedLength = 0;
    if (code >= '0' && code <= '9') {
        const char* letters = kLetters[code - '0'];
        const char* at = pendingLetter ? std::strchr(letters, pendingLetter) : nullptr;
        if (composingLetter && at) {
            pendingLetter = letters[(at - letters + 1) % std::strlen(letters)];
        } else {
            if (pendingLetter) {
                committed[0] = pendingLetter;
                *committedLength = 1;
            }
            pendingLetter = letters[0];
            composingLetter = true;
        }
    } else if (code == '*' || code == '#') {
        if (pendingLetter) {
            committed[0] = pendingLetter;
            *committedLength = 1;
        }
        committed[*committedLength] = char(code);
        ++*committedLength;
        pendingLetter = 0;
        composingLetter = false;
    }
    pending[0] = pendingLetter;
    *pendingLength = pendingLetter ? 1 : 0;
    return 1;
}
