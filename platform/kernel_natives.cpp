// Natives of org.kwis.msf.core.Kernel that the Jlet launcher needs: the calling program's id,
// parent and rights, and the end of a pending stop.
#include "platform/lcdui_natives.h"
#include "vm/program.h"

using namespace lcdui;

HM_NATIVE(Java_org_kwis_msf_core_Kernel_getPrgID) {
    const ProgramRecord* p = currentProgram();
    nativePush(uint32_t(p ? programIndex(p) : -1));
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_getParentPrgID) {
    const ProgramRecord* p = currentProgram();
    nativePush(uint32_t(p ? int32_t(p->parent) : -1));
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_getAccessLevel) {
    const ProgramRecord* p = currentProgram();
    nativePush(p && p->env ? p->env->rights : 0);
}

HM_NATIVE(Java_org_kwis_msf_core_Kernel_finalResourceFree) {
    NativeArgs a(1, false);
    const int32_t id = a.i(0);
    const int32_t pending = pendingStopIndex;
    if (pending != kNoPendingStop && id == pending) {
        MV_commProgramStopEnd();
    }
    nativePush(uint32_t(pending));
}
