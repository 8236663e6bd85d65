/* The test Clet of the message tests, built against the public header alone: it prints what
 * the telephony, short-message and device slots answer. */
#include <stdint.h>
#include <string.h>

#include "clet.h"

static NEnv* E;

void __setnEnv(NEnv* env, MCClass** primitiveArrayClasses) {
    (void)primitiveArrayClasses;
    E = env;
}

#define say E->api.osDepPrintf

/* static native void run() */
void Java_msg_CletCases_run(NEnv* env) {
    int32_t fd, count, call, led, state;
    (void)env;
    fd = E->api.MC_smsOpen("SHORTMSG", 0);
    count = E->api.MC_smsGetCount(fd < 0 ? 0 : fd);
    call = E->api.MC_telPlaceCall("0101234567");
    say("sms open %d count %d close %d call %d\n", fd, count,
        fd >= 0 ? E->api.MC_smsClose(fd) : E->api.MC_smsClose(0), call);
    say("stubs %d %d\n", E->api.MC_smsStubA(), E->api.MC_smsStubB());
    E->ext.MC_devSetLed(0x5A);
    led = E->ext.MC_devGetLed();
    state = E->ext.MC_devReserved();
    say("led %d state %d\n", led, state);
}

/* static native int backlight(int type, int ms) */
void Java_msg_CletCases_backlight(NEnv* env) {
    int32_t ms = nEnvPopInt(env);
    int32_t type = nEnvPopInt(env);
    nEnvPushInt(env, E->ext.MC_devBacklight(0, type, 0, ms));
}
