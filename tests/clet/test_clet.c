/* A Clet for the tests, built against the public header alone. CLET_FLAVOUR tells two builds
 * apart: the archive's own copy and the "-DLL=" one. */
#include <stdint.h>
#include <string.h>

#include "clet.h"

#ifndef CLET_FLAVOUR
#define CLET_FLAVOUR "dll"
#endif

static NEnv* savedEnv;
static MNInterface* mn;
static int setCalls;

void __setnEnv(NEnv* env, MCClass** primitiveArrayClasses) {
    (void)primitiveArrayClasses;
    savedEnv = env;
    setCalls++;
    mn = env->vm.MN_getInterfaceFinder()->getInterface(MN_INTERFACE_NAME, 1, 0);
}

/* static int add(int a, int b) */
void Java_cletapp_Natives_add(NEnv* env) {
    int32_t b = nEnvPopInt(env);
    int32_t a = nEnvPopInt(env);
    nEnvPushInt(env, a + b);
}

/* static int twice(int) and static long twice(long): overloaded */
void Java_cletapp_Natives_twice__II(NEnv* env) {
    nEnvPushInt(env, 2 * nEnvPopInt(env));
}

void Java_cletapp_Natives_twice__JJ(NEnv* env) {
    nEnvPushLong(env, 2 * nEnvPopLong(env));
}

/* native String greet(String name), an instance method: the receiver lies deepest. */
void Java_cletapp_Natives_greet(NEnv* env) {
    MCRef name = nEnvPopRef(env);
    MCRef self = nEnvPopRef(env);
    char text[64] = "hello ";
    size_t used = strlen(text);
    int32_t length = 0;
    const uint16_t* chars = nEnvStringChars(env, name, &length);
    for (int32_t i = 0; i < length && used < sizeof text - 1; i++) {
        text[used++] = (char)chars[i];
    }
    text[used] = 0;
    (void)self;
    nEnvPushRef(env, env->vm.rvk_newString(text, (int32_t)used));
}

/* static void fail(String message): throws IllegalArgumentException with that message */
void Java_cletapp_Natives_fail(NEnv* env) {
    char message[64];
    env->vm.MN_getStringChars(nEnvPopRef(env), message, sizeof message);
    env->vm.MN_throwNew("java/lang/IllegalArgumentException", message);
}

/* static String flavour(): which build answered, whether the table came through __setnEnv,
 * and whether MNInterface was found */
void Java_cletapp_Natives_flavour(NEnv* env) {
    char text[64];
    env->api.stdSprintf(text, "%s set=%d same=%d mn=%d", CLET_FLAVOUR, setCalls, env == savedEnv,
                        mn != NULL && strcmp(mn->name, "MNInterface") == 0);
    nEnvPushRef(env, mn->rvk_newString(text, (int32_t)strlen(text)));
}

/* static int sum(int[] values) reads an array's elements */
void Java_cletapp_Natives_sum(NEnv* env) {
    MCRef array = nEnvPopRef(env);
    int32_t n = env->vm.MN_getArrayLength(array);
    const int32_t* values = (const int32_t*)nEnvArrayData(env, array);
    int32_t total = 0;
    for (int32_t i = 0; i < n; i++) {
        total += values[i];
    }
    nEnvPushInt(env, total);
}

/* class cletapp.Odd_Name$Inner, static int do_it$now(): '_' and '$' in both names */
void Java_cletapp_Odd_1NamebInner_do_itSnow(NEnv* env) {
    nEnvPushInt(env, 42);
}

/* Two timers through the table: the first expires, the second is unset before its time. */
MCTimer cletTimers[2];

static void timerFired(MCTimer* timer, void* param) {
    (void)timer;
    (void)param;
}

/* static int startTimers(int ms, int param): what setting the armed timer again answers */
void Java_cletapp_Natives_startTimers(NEnv* env) {
    int32_t param = nEnvPopInt(env);
    int32_t ms = nEnvPopInt(env);
    int i;
    for (i = 0; i < 2; i++) {
        env->api.rvk_defTimer(&cletTimers[i], timerFired);
        env->api.rvk_setTimer(&cletTimers[i], ms, (void*)(intptr_t)param);
    }
    int32_t again = env->api.rvk_setTimer(&cletTimers[0], ms, NULL);
    env->api.rvk_unsetTimer(&cletTimers[1]);
    nEnvPushInt(env, again);
}

/* static void exit(int value): ends the calling program through the table */
void Java_cletapp_Natives_exit(NEnv* env) {
    env->api.MC_kernelExit(nEnvPopInt(env));
}

/* static String meddle(int fb, int image, int list, int canvas): draws into, reads, copies,
 * encodes and destroys another program's handles, and tells what each call answered. */
void Java_cletapp_Meddler_meddle(NEnv* env) {
    MCCanvas canvas = (MCCanvas)nEnvPopInt(env);
    MCComponent list = (MCComponent)nEnvPopInt(env);
    MCImage image = (MCImage)nEnvPopInt(env);
    MCFrameBuffer fb = (MCFrameBuffer)nEnvPopInt(env);
    NEnvApi* api = &env->api;
    MCGraphicsContext ctx;
    MCFrameBuffer own;
    uint32_t out[64];
    int32_t length = 5, untouched = 1, i, encoded, property, frame, added, removed, got, made;
    int32_t destroyed;
    char item[8] = "x", text[256];
    const char* name;
    api->MC_grpInitContext(&ctx);
    api->MC_grpSetContext(&ctx, MC_GRP_FOREGROUND, (const void*)(intptr_t)0x1111);
    api->MC_grpFillRect(fb, 0, 0, 8, 8, &ctx);
    api->MC_grpDrawImage(fb, 0, 0, 4, 4, image, 0, 0, &ctx);
    api->MC_grpCopyArea(fb, 0, 0, 4, 4, 2, 2, &ctx);
    /* Its own buffer in one colour, then the other's buffer and image over it: nothing comes
     * across. */
    own = api->MC_grpCreateOffScreenFrameBuffer(8, 8);
    api->MC_grpFillRect(own, 0, 0, 8, 8, &ctx);
    api->MC_grpCopyFrameBuffer(own, 0, 0, 8, 8, fb, 0, 0, &ctx);
    api->MC_grpDrawImage(own, 0, 0, 4, 4, image, 0, 0, &ctx);
    api->MC_grpGetRGBPixels(own, 0, 0, 8, 8, out, 32);
    for (i = 0; i < 64; i++) untouched &= out[i] == out[0];
    for (i = 0; i < 64; i++) out[i] = 1;
    api->MC_grpGetRGBPixels(fb, 0, 0, 8, 8, out, 32);
    for (i = 0; i < 64; i++) untouched &= out[i] == 1;
    encoded = api->MC_grpEncodeImage(fb, 0, 0, 8, 8, &length) != 0;
    property = api->MC_grpGetImageProperty(image, 4);
    frame = api->MC_grpGetImageFrameBuffer(image) != 0;
    added = api->MC_uiListAddItem(list, "two", 0);
    removed = api->MC_uiListRemoveItem(list, 0);
    got = api->MC_uiListGetItem(list, 0, item, sizeof item, NULL);
    name = api->MC_uiGetClassName(list);
    made = api->MC_uiCreateComponent(&canvas, api->MC_uiLookupClass("Component")) != 0;
    destroyed = api->MC_uiDestroyComponent(list);
    api->MC_grpDestroyImage(image);
    api->MC_grpDestroyOffScreenFrameBuffer(fb);
    api->MC_grpDestroyOffScreenFrameBuffer(own);
    api->stdSprintf(text,
                    "untouched %d encoded %d property %d frame %d added %d removed %d got %d "
                    "name %s component %d destroyed %d",
                    untouched, encoded, property, frame, added, removed, got, name ? name : "none",
                    made, destroyed);
    nEnvPushRef(env, env->vm.rvk_newString(text, (int32_t)strlen(text)));
}
