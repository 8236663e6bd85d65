// Stand-ins for the window-thread steps that belong to services of their own (see
// handset/shell.h). Each goes when its service lands the real step.
#include "handset/shell.h"
#include "handset/startup.h"
#include "vm/osdep.h"

void shellCreateBeepThread() {}
// No launcher dialog yet: say how to start a program instead of booting without one.
void shellRunLauncher() {
    osDepPrintf("The launcher dialog is not available in this build; start a program from the "
                "command line:\n"
                "Usage: Handemu [-classpath <jar>] [-HEAPSIZE=<KB>] [-SKIN=<skin file>] "
                "[-DLL=<library>] <main class> [arguments...]\n"
                "       Handemu -classpath <jar> org.kwis.msp.lcdui.Main <Jlet class>\n");
    emulatorExit(1);
}
bool shellBindMa3() {
    return false;
}
void shellCreateMidiSequencer() {}
void shellLightBacklight() {}
void shellStopMa3() {}
