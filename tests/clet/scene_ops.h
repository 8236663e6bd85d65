/* The drawing scene of the graphics tests as data: the test Clet plays it through the applet
 * table, the test through the engine's own calls, and the pixels must agree. C99 and C++. */
#ifndef SCENE_OPS_H
#define SCENE_OPS_H

enum SceneOp {
    OP_END,
    OP_COLOUR, /* a: 0xRRGGBB */
    OP_CLIP,   /* a, b, c, d: the clip rectangle (caller's coordinates) */
    OP_NOCLIP,
    OP_BLEND,  /* a: level, 255 off */
    OP_XOR,    /* a: on */
    OP_DOTTED, /* a: on */
    OP_PIXEL,  /* x, y */
    OP_LINE,   /* x1, y1, x2, y2 */
    OP_RECT,
    OP_FILL,
    OP_ARC, /* x, y, w, h, start, extent */
    OP_FILLARC,
    OP_STRING,  /* x, baseline */
    OP_USTRING, /* x, baseline */
    OP_COPYFB,  /* x, y, w, h, sx, sy from the source frame buffer */
    OP_IMAGE,   /* x, y, w, h, sx, sy from the image of the source */
    OP_COPYAREA,
    OP_SETRGB /* x, y, w, h from the rgb pattern */
};

typedef struct SceneStep {
    int op, a, b, c, d, e, f;
} SceneStep;

/* The source of the copies: SOURCE_W x SOURCE_H pixels, colour of (x, y) below. */
#define SOURCE_W 32
#define SOURCE_H 24
#define SCENE_SOURCE_RGB(x, y)                                                                     \
    ((((x)*8) & 0xFF) << 16 | (((y)*10) & 0xFF) << 8 | (((x) + (y)) * 4 & 0xFF))
/* The rgb pattern of OP_SETRGB: RGB_W x RGB_H words. */
#define RGB_W 16
#define RGB_H 8
#define SCENE_RGB(x, y) (0x102030u + (unsigned)(x)*0x0A0000u + (unsigned)(y)*0x000C05u)

static const char sceneText[] = "Hm \xB0\xA1!";
static const unsigned short sceneUnicode[] = {'U', 'c', 0xAC00, '2', 0};

static const SceneStep sceneSteps[] = {
    {OP_COLOUR, 0x2060A0, 0, 0, 0, 0, 0},
    {OP_FILL, -5, -5, 10, 10, 0, 0},
    {OP_FILL, 20, 2, 30, 12, 0, 0},
    {OP_PIXEL, 3, 40, 0, 0, 0, 0},
    {OP_PIXEL, -1, 3, 0, 0, 0, 0},
    {OP_COLOUR, 0xE0C010, 0, 0, 0, 0, 0},
    {OP_LINE, -20, -7, 90, 45, 0, 0},
    {OP_LINE, 60, 1, 60, 90, 0, 0},
    {OP_RECT, 40, 20, 30, 15, 0, 0},
    {OP_ARC, 70, 5, 40, 30, 30, 270},
    {OP_FILLARC, 100, 10, 25, 35, 0, 360},
    {OP_STRING, 2, 30, 0, 0, 0, 0},
    {OP_USTRING, 80, 44, 0, 0, 0, 0},
    {OP_COPYFB, 110, 20, 40, 20, 4, 6},
    {OP_COPYFB, -8, 30, 20, 30, 20, 10},
    {OP_IMAGE, 140, -4, 30, 30, -6, 0},
    {OP_SETRGB, 90, 40, RGB_W, RGB_H, 0, 0},
    {OP_SETRGB, -6, 44, RGB_W, RGB_H, 0, 0},
    {OP_COPYAREA, 5, 35, 30, 12, 20, 2},
    {OP_CLIP, 10, 10, 70, 40, 0, 0},
    {OP_COLOUR, 0x30D050, 0, 0, 0, 0, 0},
    {OP_FILLARC, 0, 0, 50, 50, 45, 200},
    {OP_RECT, 5, 5, 80, 50, 0, 0},
    {OP_STRING, 30, 20, 0, 0, 0, 0},
    {OP_BLEND, 128, 0, 0, 0, 0, 0},
    {OP_FILL, 0, 20, 100, 10, 0, 0},
    {OP_BLEND, 255, 0, 0, 0, 0, 0},
    {OP_NOCLIP, 0, 0, 0, 0, 0, 0},
    {OP_XOR, 1, 0, 0, 0, 0, 0},
    {OP_COLOUR, 0xFFFFFF, 0, 0, 0, 0, 0},
    {OP_FILL, 15, 15, 60, 20, 0, 0},
    {OP_LINE, 0, 47, 159, 0, 0, 0},
    {OP_XOR, 0, 0, 0, 0, 0, 0},
    {OP_DOTTED, 1, 0, 0, 0, 0, 0},
    {OP_COLOUR, 0x800000, 0, 0, 0, 0, 0},
    {OP_RECT, 2, 2, 150, 42, 0, 0},
    {OP_LINE, 3, 45, 140, 45, 0, 0},
    {OP_ARC, 20, 8, 60, 30, 0, 360},
    {OP_DOTTED, 0, 0, 0, 0, 0, 0},
    {OP_END, 0, 0, 0, 0, 0, 0},
};

#endif
