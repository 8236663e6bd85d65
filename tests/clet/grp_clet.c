/* A Clet for the graphics and component tests, built against the public header alone: it plays
 * the scene of scene_ops.h through the applet table and answers what the tests ask of it. */
#include <stdint.h>
#include <string.h>

#include "clet.h"
#include "scene_ops.h"

/* Turns a table of drawing steps into calls of the applet table. The environment pointer handed to
   __setnEnv is kept in one static that the functions here call through, so __setnEnv has to run
   before cletPlayScene. cletPlayScene makes a small source frame buffer, encodes it into an image,
   then walks sceneSteps up to OP_END with a single graphics context, so a colour, clip or blend
   step holds for the drawing steps after it. */
static NEnv* env;

void __setnEnv(NEnv* e, MCClass** primitiveArrayClasses) {
    (void)primitiveArrayClasses;
    env = e;
}

/* The handle is returned unchecked, so the caller tests it for 0 and later destroys it. */
static MCFrameBuffer sceneSource(void) {
    MCFrameBuffer src = env->api.MC_grpCreateOffScreenFrameBuffer(SOURCE_W, SOURCE_H);
    static uint32_t rgb[SOURCE_W * SOURCE_H];
    MCGraphicsContext ctx;
    int x, y;
    for (y = 0; y < SOURCE_H; y++)
        for (x = 0; x < SOURCE_W; x++) rgb[y * SOURCE_W + x] = SCENE_SOURCE_RGB(x, y);
    env->api.MC_grpInitContext(&ctx);
    /* The stride counts bytes, four for each 0xRRGGBB word, not pixels. */
    env->api.MC_grpSetRGBPixels(src, 0, 0, SOURCE_W, SOURCE_H, rgb, SOURCE_W * 4, &ctx);
    return src;
}

/* Cuts 0xRRGGBB into its channels: 0x2060A0 gives 0x20, 0x60 and 0xA0. Red is not masked, so rgb
   has to stay below 0x1000000. */
static int32_t pixelOf(uint32_t rgb) {
    return env->api.MC_grpGetPixelFromRGB((int32_t)(rgb >> 16), (int32_t)(rgb >> 8 & 0xFF),
                                          (int32_t)(rgb & 0xFF));
}

/* Plays the scene into fb with the context origin at ox, oy; clipOn starts with a clip of the
 * whole plane (a clip that is on, unlike the fresh context's). Answers 1 when it could make
 * its source and image. */
int cletPlayScene(MCFrameBuffer fb, int32_t ox, int32_t oy, int clipOn) {
    MCGraphicsContext ctx;
    MCPoint origin;
    /* Two corners, not a corner and a size. */
    MCRect all = {-100000, -100000, 100000, 100000};
    MCFrameBuffer src = sceneSource();
    int32_t length = 0;
    MCRef bmp;
    MCImage image = 0;
    static uint32_t rgb[RGB_W * RGB_H];
    const SceneStep* s;
    int x, y;
    if (!src) return 0;
    bmp = env->api.MC_grpEncodeImage(src, 0, 0, SOURCE_W, SOURCE_H, &length);
    if (!bmp || env->api.MC_grpCreateImage(&image, bmp, 0, length) != 1) return 0;
    for (y = 0; y < RGB_H; y++)
        for (x = 0; x < RGB_W; x++) rgb[y * RGB_W + x] = SCENE_RGB(x, y);
    env->api.MC_grpInitContext(&ctx);
    origin.x = ox;
    origin.y = oy;
    env->api.MC_grpSetContext(&ctx, MC_GRP_ORIGIN, &origin);
    if (clipOn) env->api.MC_grpSetContext(&ctx, MC_GRP_CLIP, &all);
    for (s = sceneSteps; s->op != OP_END; s++) {
        switch (s->op) {
        case OP_COLOUR:
            /* The pixel value itself travels in the pointer argument, while the origin and the
               clip are passed by address. */
            env->api.MC_grpSetContext(&ctx, MC_GRP_FOREGROUND,
                                      (const void*)(intptr_t)pixelOf((uint32_t)s->a));
            break;
        case OP_CLIP: {
            MCRect r;
            r.x0 = s->a;
            r.y0 = s->b;
            r.x1 = s->c;
            r.y1 = s->d;
            env->api.MC_grpSetContext(&ctx, MC_GRP_CLIP, &r);
            break;
        }
        case OP_NOCLIP:
            /* Goes back to the clip the scene began with: the whole plane, or NULL, which switches
               clipping off. */
            env->api.MC_grpSetContext(&ctx, MC_GRP_CLIP, clipOn ? (const void*)&all : NULL);
            break;
        case OP_BLEND:
            env->api.MC_grpSetContext(&ctx, MC_GRP_BLEND, (const void*)(intptr_t)s->a);
            break;
        case OP_XOR:
            env->api.MC_grpSetContext(&ctx, MC_GRP_XOR, (const void*)(intptr_t)s->a);
            break;
        case OP_DOTTED:
            env->api.MC_grpSetContext(&ctx, MC_GRP_STROKE, (const void*)(intptr_t)s->a);
            break;
        case OP_PIXEL: env->api.MC_grpPutPixel(fb, s->a, s->b, &ctx); break;
        case OP_LINE: env->api.MC_grpDrawLine(fb, s->a, s->b, s->c, s->d, &ctx); break;
        case OP_RECT: env->api.MC_grpDrawRect(fb, s->a, s->b, s->c, s->d, &ctx); break;
        case OP_FILL: env->api.MC_grpFillRect(fb, s->a, s->b, s->c, s->d, &ctx); break;
        case OP_ARC: env->api.MC_grpDrawArc(fb, s->a, s->b, s->c, s->d, s->e, s->f, &ctx); break;
        case OP_FILLARC:
            env->api.MC_grpFillArc(fb, s->a, s->b, s->c, s->d, s->e, s->f, &ctx);
            break;
        case OP_STRING: env->api.MC_grpDrawString(fb, s->a, s->b, sceneText, -1, &ctx); break;
        case OP_USTRING:
            env->api.MC_grpDrawUnicodeString(fb, s->a, s->b, sceneUnicode, -1, &ctx);
            break;
        case OP_COPYFB:
            /* a, b, c and d are the target block, e and f the corner in the source it is read
               from. */
            env->api.MC_grpCopyFrameBuffer(fb, s->a, s->b, s->c, s->d, src, s->e, s->f, &ctx);
            break;
        case OP_IMAGE:
            env->api.MC_grpDrawImage(fb, s->a, s->b, s->c, s->d, image, s->e, s->f, &ctx);
            break;
        case OP_COPYAREA:
            env->api.MC_grpCopyArea(fb, s->a, s->b, s->c, s->d, s->e, s->f, &ctx);
            break;
        case OP_SETRGB:
            env->api.MC_grpSetRGBPixels(fb, s->a, s->b, s->c, s->d, rgb, RGB_W * 4, &ctx);
            break;
        }
    }
    /* Image and source belong to this call; fb stays the caller's. */
    env->api.MC_grpDestroyImage(image);
    env->api.MC_grpDestroyOffScreenFrameBuffer(src);
    return 1;
}
