// Thin stand-ins, each replaced by its owner (see platform/standins.h).
#include "platform/standins.h"

void MH_smsInit() {}

// No store yet: the message counts as stored, so that its event is posted.
bool MH_smsAddIncoming(const char*, const char*) {
    return true;
}

