/* Sketchclet: the sample Clet. It prints its start arguments, draws one shape of random colour
 * and place each time it is painted and changes the kind of shape on each key press. Built
 * for the older table, whose host hands the table to every export and asks for no __setnEnv;
 * it reaches its host only through that table. */
#include <stdint.h>
#include <stdlib.h>

#define NENV_OLD_LAYOUT
#include "clet.h"

/* Keeps the function findable by name even when the library is built with hidden symbols. */
#define EXPORT __attribute__((visibility("default")))

enum { SHAPE_LINE, SHAPE_FILLED_RECT, SHAPE_ARC, SHAPE_FILLED_ARC, SHAPE_TEXT, SHAPE_KINDS };

/* Each export stores its table here before it does anything else, since the functions below reach
   the host through it. */
static NEnvOld* env;
static MCFrameBuffer screen;
static int32_t width;
static int32_t height;
static MCGraphicsContext context;
static int shapeKind;
static const MCRect clip = {0, 0, 120, 160};
static uint64_t seed;

/* A 64-bit linear congruential step; the result comes from bits 32 to 39 because the low bits of
   such a generator repeat after short periods. The seed starts at 0, so each load gives the same
   sequence: the first call makes the seed 1 and answers 0, the second answers 0x2D, 45. */
static int32_t randomByte(void) {
    seed = seed * 6364136223846793005ULL + 1;
    return (int32_t)((seed >> 32) & 0xFF);
}

/* One byte per UTF-16 unit (its low byte), then a NUL. */
static void jstringToChars(MCRef string, char* buffer, int32_t n) {
    int32_t count = 0;
    const uint16_t* chars;
    int32_t i;
    if (string == 0) {
        buffer[0] = 0;
        return;
    }
    chars = nEnvStringChars(env, string, &count);
    /* The shorter of n and the string's length is copied, and the NUL comes on top, so buffer must
       hold n + 1 bytes. */
    if (count < n) n = count;
    for (i = 0; i < n; i++) buffer[i] = (char)(chars[i] & 0xFF);
    buffer[n] = 0;
}

/* Fills with the context as it stands, so the order against resetContext matters: cletStart clears
   before it, a key press after it. */
static void clearScreen(void) {
    env->api.MC_grpFillRect(screen, 0, 0, width, height, &context);
    env->api.MC_grpFlushLcd(0, screen, 0, 0, width, height);
}

static void resetContext(void) {
    env->api.MC_grpInitContext(&context);
    env->api.MC_grpSetContext(&context, MC_GRP_CLIP, &clip);
}

static void cletStart(int count, char** argv) {
    const MCFrameBufferRecord* record;
    int i;
    env->api.osDepPrintf("this is Inkpath arg num %d!!!\n", count);
    for (i = 0; i < count; i++) env->api.osDepPrintf("args %d : %s\n", i, argv[i]);
    env->api.osDepPrintf("test %d, %d, 0x%X, 0x%X\n", count, count, 0x33334444, 0x11112222);
    env->api.osDepPrintf("start Clet!!!\n");
    screen = env->api.MC_grpGetScreenFrameBuffer(0);
    record = nEnvFrameBuffer(env, screen);
    /* Without a record both sizes become 0, and cletPaint then draws nothing. */
    width = record ? record->width : 0;
    height = record ? record->height : 0;
    /* The context is still as loaded (all zero): the screen goes black. */
    clearScreen();
    resetContext();
}

static void cletPaint(int32_t x, int32_t y, int32_t w, int32_t h) {
    int32_t r1, r2, r3, d1, d2, d3, d4;
    (void)x;
    (void)y;
    (void)w;
    (void)h;
    /* The coordinates below are remainders by width and height, so a 0 would divide by zero. */
    if (width <= 0 || height <= 0) return;
    /* Each byte goes into a variable first, because C leaves the order in which arguments are
       evaluated open and the sequence would then depend on the compiler. */
    r1 = randomByte();
    r2 = randomByte();
    r3 = randomByte();
    env->api.MC_grpSetContext(&context, MC_GRP_FOREGROUND,
                              (const void*)(intptr_t)env->api.MC_grpGetPixelFromRGB(r3, r2, r1));
    d1 = randomByte();
    d2 = randomByte();
    /* Text takes two more random bytes, the other shapes four. The remainder brings a byte onto
       the screen: 200 on a width of 120 gives 80. For the filled rectangle d2 and d1 give a size,
       not a corner, so it may reach past the screen's edge. */
    switch (shapeKind) {
    case SHAPE_TEXT:
        env->api.MC_grpDrawString(screen, d2 % width, d1 % height, "Hello Lanthorn", -1, &context);
        break;
    default:
        d3 = randomByte();
        d4 = randomByte();
        if (shapeKind == SHAPE_LINE)
            env->api.MC_grpDrawLine(screen, d4 % width, d3 % height, d2 % width, d1 % height,
                                    &context);
        else if (shapeKind == SHAPE_FILLED_RECT)
            env->api.MC_grpFillRect(screen, d4 % width, d3 % height, d2 % width, d1 % height,
                                    &context);
        else if (shapeKind == SHAPE_ARC)
            env->api.MC_grpDrawArc(screen, d4 % width, d3 % height, d2 % width, d1 % height, 0, 360,
                                   &context);
        else
            env->api.MC_grpFillArc(screen, d4 % width, d3 % height, d2 % width, d1 % height, 0, 360,
                                   &context);
    }
    env->api.MC_grpRepaint(0, 0, width, height);
}

static void cletHandleInput(int32_t type, int32_t p1, int32_t p2) {
    (void)p1;
    (void)p2;
    env->api.osDepPrintf("handleInput type %d\n", type);
    if (type != 2) return;
    /* Wraps from SHAPE_TEXT (4) to SHAPE_LINE (0), as SHAPE_KINDS is 5. */
    shapeKind = (shapeKind + 1) % SHAPE_KINDS;
    resetContext();
    clearScreen();
}

static void cletPause(void) {}
static void cletResume(void) {}
static void cletDestroy(void) {}

EXPORT void Java_Clet_startClet(NEnvOld* e) {
    MCRef args;
    int32_t n, i;
    size_t size;
    char** argv;
    char* text;
    env = e;
    /* Arguments come off the stack last one first. */
    args = nEnvPopRef(env);
    (void)nEnvPopRef(env);
    n = args ? nEnvArrayLength(env, args) : 0;
    if (n < 0) n = 0;
    /* n pointers, then the strings with their NULs. */
    size = (size_t)n * sizeof(char*);
    /* First pass: only measures. With 8-byte pointers, "ab" and "c" need 16 + 3 + 2 = 21 bytes,
       rounded up to 24 below. A null string counts as length 0 and still gets its NUL. */
    for (i = 0; i < n; i++) {
        MCRef s = ((const MCRef*)nEnvArrayData(env, args))[i];
        int32_t length = 0;
        if (s) nEnvStringChars(env, s, &length);
        size += (size_t)length + 1;
    }
    size = (size + 3) & ~(size_t)3;
    /* malloc(0) may answer null, which would look like a failure and skip the start of a Clet
       without arguments. */
    argv = (char**)malloc(size ? size : 1);
    if (!argv) return;
    /* The strings lie right behind the pointers in the same block, so the single free below
       releases both, and argv is valid only during cletStart. This pass must measure as the first
       one did. */
    text = (char*)(argv + n);
    for (i = 0; i < n; i++) {
        MCRef s = ((const MCRef*)nEnvArrayData(env, args))[i];
        int32_t length = 0;
        if (s) nEnvStringChars(env, s, &length);
        jstringToChars(s, text, length);
        argv[i] = text;
        text += length + 1;
    }
    cletStart(n, argv);
    free(argv);
}

EXPORT void Java_Clet_pauseClet(NEnvOld* e) {
    env = e;
    (void)nEnvPopRef(e);
    cletPause();
}

EXPORT void Java_Clet_destroyClet(NEnvOld* e) {
    env = e;
    (void)nEnvPopRef(e);
    cletDestroy();
}

EXPORT void Java_Clet_resumeClet(NEnvOld* e) {
    env = e;
    (void)nEnvPopRef(e);
    cletResume();
}

EXPORT void Java_Clet_paintClet(NEnvOld* e) {
    env = e;
    int32_t h = nEnvPopInt(e);
    int32_t w = nEnvPopInt(e);
    int32_t y = nEnvPopInt(e);
    int32_t x = nEnvPopInt(e);
    (void)nEnvPopRef(e);
    cletPaint(x, y, w, h);
}

EXPORT void Java_Clet_handleInput(NEnvOld* e) {
    env = e;
    int32_t p2 = nEnvPopInt(e);
    int32_t p1 = nEnvPopInt(e);
    int32_t type = nEnvPopInt(e);
    (void)nEnvPopRef(e);
    switch (type) {
    case CLET_TIMER_EVENT: {
        /* p1 leads back to the timer record; an event without a record or callback is dropped. */
        MCTimer* timer = nEnvTimerOfEvent(e, p1);
        if (timer && timer->cb) timer->cb(timer, timer->param);
        break;
    }
    case CLET_NET_EVENT: e->api.MC_netHandleEvent(p1, p2); break;
    case CLET_SERIAL_EVENT: e->api.MC_sioHandleEvent(p1, p2); break;
    default: cletHandleInput(type, p1, p2);
    }
}
