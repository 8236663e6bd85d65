/* The demo Clet: a label, a list and a text of the applet table's components on the screen.
 * The Jlet CletDemo forwards its card's paints and keys; the components ask for their repaints
 * through the event queue, and the card paints them when those come back. */
#include <stdint.h>
#include <string.h>

#include "clet.h"

static NEnv* env;
static MCComponent label, list, text;

void __setnEnv(NEnv* e, MCClass** primitiveArrayClasses) {
    (void)primitiveArrayClasses;
    env = e;
}

static void selectionChanged(MCComponent c, int32_t index, void* user) {
    char item[32] = "";
    (void)user;
    env->api.MC_uiListGetItem(c, index, item, sizeof item, NULL);
    env->api.osDepPrintf("demo: selected %d %s\n", (int)index, item);
}

void Java_CletDemoCard_start(NEnv* e) {
    static const char* const fruits[] = {"Apple", "Banana", "Cherry", "Grape", "Lemon", "Melon"};
    MCCanvas canvas = e->api.MC_uiCreateCanvas();
    MCLcdInfo lcd;
    size_t i;
    int32_t fh = e->api.MC_grpGetFontHeight(0);
    e->api.MC_grpGetDisplayInfo(0, &lcd);
    label = e->api.MC_uiCreateComponent(&canvas, e->api.MC_uiLookupClass("LabelComponent"));
    list = e->api.MC_uiCreateComponent(&canvas, e->api.MC_uiLookupClass("ListComponent"));
    text = e->api.MC_uiCreateComponent(&canvas, e->api.MC_uiLookupClass("TextComponent"));
    e->api.MC_uiSetBounds(label, 0, 0, lcd.width, fh + 8, 3);
    e->api.MC_uiLabelSetText(label, "Clet components");
    e->api.MC_uiLabelSetAlign(label, 2);
    e->api.MC_uiSetBackground(label, 0x2060A0);
    e->api.MC_uiSetForeground(label, 0xFFFFFF);
    e->api.MC_uiSetBounds(list, 8, fh + 16, lcd.width - 16, 4 * fh + 4, 3);
    for (i = 0; i < sizeof fruits / sizeof fruits[0]; i++)
        e->api.MC_uiListAddItem(list, fruits[i], 0);
    e->api.MC_uiSetCallback(list, 4, selectionChanged, NULL);
    e->api.MC_uiListSetSelected(list, 0);
    e->api.MC_uiSetFocus(list, 1);
    e->api.MC_uiSetBounds(text, 8, 6 * fh + 28, lcd.width - 16, 3 * fh + 6, 3);
    e->api.MC_uiSetFocus(text, 1);
    e->api.MC_uiRepaintArea(label, 0, 0, -1, -1);
    e->api.osDepPrintf("demo: started\n");
}

void Java_CletDemoCard_paintComponents(NEnv* e) {
    MCGraphicsContext ctx;
    MCFrameBuffer screen = e->api.MC_grpGetScreenFrameBuffer(0);
    MCLcdInfo lcd;
    e->api.MC_grpGetDisplayInfo(0, &lcd);
    e->api.MC_grpInitContext(&ctx);
    e->api.MC_grpSetContext(&ctx, MC_GRP_FOREGROUND,
                            (const void*)(intptr_t)e->api.MC_grpGetPixelFromRGB(0xE0, 0xE8, 0xF0));
    e->api.MC_grpFillRect(screen, 0, 0, lcd.width, lcd.height, &ctx);
    e->api.MC_uiPaintComponent(label, &ctx);
    e->api.MC_uiPaintComponent(list, &ctx);
    e->api.MC_uiPaintComponent(text, &ctx);
}

/* static int key(int type, int code): the card's key types 1 to 3 are the components' 2 to 4 */
void Java_CletDemoCard_key(NEnv* e) {
    int32_t code = nEnvPopInt(e);
    int32_t type = nEnvPopInt(e) + 1;
    int32_t handled;
    if (code == MC_KEY_UP || code == MC_KEY_DOWN || code == MC_KEY_SELECT) {
        handled = e->api.MC_uiHandleEvent(list, type, code, 0);
    } else {
        char shown[64];
        int32_t n;
        e->api.MC_uiHandleEvent(text, type, code, 0);
        n = e->api.MC_uiTextGetText(text, 0, shown, sizeof shown - 1);
        shown[n < 0 ? 0 : n] = 0;
        if (type == 2) e->api.osDepPrintf("demo: text %s\n", shown);
        handled = 1;
    }
    nEnvPushInt(e, handled);
}
