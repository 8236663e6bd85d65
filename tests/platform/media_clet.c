/* A Clet that uses the media group of the applet table, built against the public header
 * alone: a clip on a device a Java clip holds, an MA-3 clip played, paused, resumed and
 * stopped with its callback, and calls the table refuses. */
#include <stdint.h>

#include "clet.h"

/* Calls the applet table's media functions in a fixed order and prints their results, so the
   output is a transcript that can be compared line by line. __setnEnv has to run before the clips
   are played, because callback gets no environment of its own and prints through the pointer kept
   here. The run takes clips through filling, play, pause, resume, stop and free, then repeats
   calls on freed, made-up and null clips. */
static NEnv* env;

void __setnEnv(NEnv* e, MCClass** primitiveArrayClasses) {
    (void)primitiveArrayClasses;
    env = e;
}

static void callback(MCMediaClip* clip, int32_t status) {
    (void)clip;
    env->api.osDepPrintf("callback %d\n", status);
}

void Java_mediaclet_Main_run(NEnv* e) {
    NEnvApi* a = &e->api;
    static const char bytes[] = "MA3DATA";
    char type[32];

    MCMediaClip* midi = a->MC_mdaClipCreate("audio/MIDI", 64, callback);
    a->osDepPrintf("midi put %d\n", a->MC_mdaClipPutData(midi, bytes, 7));
    /* The data is taken, but the play is refused with -8 while the Java clip holds the device. */
    a->osDepPrintf("midi play %d\n", a->MC_mdaPlay(midi, 0));

    MCMediaClip* ma = a->MC_mdaClipCreate("Yamaha_MA3", 32, callback);
    MCMediaClip* other = a->MC_mdaClipCreate("Yamaha_MA3", 8, callback);
    /* The result is kept first because C leaves the order of argument evaluation open, and the
       size must be read after the put. */
    int32_t put = a->MC_mdaClipPutData(ma, bytes, 7);
    a->osDepPrintf("put %d held %d\n", put, a->MC_mdaClipGetDataSize(ma));
    /* Yamaha_MA3 needs 10 characters and a terminator, so a size of 5 gets -18 and the 32 below
       gets 0. */
    a->osDepPrintf("type in 5: %d\n", a->MC_mdaClipGetType(ma, type, 5));
    a->osDepPrintf("type %d %s\n", a->MC_mdaClipGetType(ma, type, sizeof type), type);
    a->osDepPrintf("level %d\n", a->MC_mdaClipSetNotifyLevel(ma, 25));
    a->osDepPrintf("play %d\n", a->MC_mdaPlay(ma, 1));
    a->osDepPrintf("play again %d\n", a->MC_mdaPlay(ma, 1));
    a->osDepPrintf("other play %d\n", a->MC_mdaPlay(other, 0));
    /* A playing clip is not freed: the result is -8, and the pause below still works on it. */
    a->osDepPrintf("free while playing %d\n", a->MC_mdaClipFree(ma));
    a->osDepPrintf("pause %d\n", a->MC_mdaPause(ma));
    a->osDepPrintf("resume %d\n", a->MC_mdaResume(ma));
    int32_t stopped = a->MC_mdaStop(ma);
    a->osDepPrintf("stop %d held %d\n", stopped, a->MC_mdaClipGetDataSize(ma));
    a->osDepPrintf("stop again %d\n", a->MC_mdaStop(ma));
    int32_t freed[3] = {a->MC_mdaClipFree(ma), a->MC_mdaClipFree(other), a->MC_mdaClipFree(midi)};
    a->osDepPrintf("free %d %d %d\n", freed[0], freed[1], freed[2]);

    a->osDepPrintf("freed clip %d\n", a->MC_mdaPlay(ma, 0));
    a->osDepPrintf("forged clip %d\n", a->MC_mdaPlay((MCMediaClip*)(uintptr_t)0x1234, 0));
    int32_t nulls[3] = {a->MC_mdaPlay(0, 0), a->MC_mdaClipSetNotifyLevel(0, 10),
                        a->MC_mdaClipPutData(0, bytes, 1)};
    a->osDepPrintf("null clip %d %d %d\n", nulls[0], nulls[1], nulls[2]);
    a->osDepPrintf("ring 0 %s\n", a->MC_mdaClipCreate("Yamaha_MA3", 0, callback) ? "made" : "none");
    a->osDepPrintf("unknown type %s\n",
                   a->MC_mdaClipCreate("audio/TONE", 8, callback) ? "made" : "none");
    a->osDepPrintf("vibrate %d %d\n", a->MC_mdaVibrate(-1, 5), a->MC_mdaVibrate(1, 100));
    a->osDepPrintf("not supported %d %d\n", a->MC_mdaNotSupported(),
                   a->MC_mdaClipPutToneData(0, 0, 0));
}
