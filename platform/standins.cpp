// Thin stand-ins, each replaced by its owner (see platform/standins.h).
#include "platform/standins.h"

#include "handset/startup.h"
#include "port/hostlib.h"
#include "vm/osdep.h"

int MV_postHandsetEvent(int32_t code, intptr_t) {
    // The real entry sets request bits first; the wake is what the host layer relies on.
    if ((code >= 1 && code <= 14 && code != 11) || (code >= 30 && code <= 39)) osDepWakeVm();
    return 1;
}

void resetEventQueue() {}

int MV_startVM(int, const char* mainClass, const char* classPath, const char* argumentText) {
    osDepStart();
    osDepPrintf("VM not built yet: main class %s, class path \"%s\", arguments \"%s\"\n",
                mainClass ? mainClass : "", classPath ? classPath : "",
                argumentText ? argumentText : "");
    osDepShutdown();
    return 0;
}

void MV_bindDeveloperDll(void* module) {
    if (!hostGetProcAddress(module, "__setnEnv")) {
        osDepPrintf("Error! DLL format Error... __setnEnv!\n");
        emulatorExit(1);
    }
}

int MH_netInit() {
    return 0;
}

void MH_smsInit() {}
