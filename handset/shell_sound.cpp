// The window thread's sound steps: the beep thread, the MA-3 library and its last stop.
#include "handset/services/console.h"
#include "handset/services/sound/ma3.h"
#include "handset/services/sound/sound.h"
#include "handset/shell.h"
#include "port/audio/audio_output.h"

void shellCreateBeepThread() {
    // However the process ends, the sound output is closed first.
    emulatorAtExit(audioClose);
    mdaCreateBeepThread();
}

bool shellBindMa3() {
    return maSoundBind();
}

void shellStopMa3() {
    MH_mdaStop(4);
}
