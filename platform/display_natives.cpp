// Natives of org.kwis.msp.lcdui.DisplayProxy and Display: what the LCD and the keys can do,
// the flush of the drawn screen area to the window, the display's event timers and the key
// tables.
#include <algorithm>
#include <cstring>

#include "handset/services/config.h"
#include "handset/services/keycodes.h"
#include "handset/services/lcd.h"
#include "platform/display.h"
#include "platform/event_queue.h"
#include "platform/lcdui_natives.h"

using namespace lcdui;

namespace {

// One row serves lookups both ways: from code to name or action, and from action back to code. A
// gameAction of 0 marks a key without one.
struct KeyEntry {
    int32_t code;
    const char* name;
    int32_t gameAction;
};
// Game actions of org.kwis.msp.lcdui.EventQueue: UP 1, LEFT 2, RIGHT 5, DOWN 6, FIRE 8,
// GAME_A..GAME_D 9..12, SOFT1..SOFT3 90..92, SIDE_UP, SIDE_DOWN, SIDE_SEL 96..98, CLEAR 99.
constexpr KeyEntry kKeys[] = {
    {'0', "0", 0},
    {'1', "1", 0},
    {'2', "2", 0},
    {'3', "3", 0},
    {'4', "4", 0},
    {'5', "5", 0},
    {'6', "6", 0},
    {'7', "7", 9},
    {'8', "8", 0},
    {'9', "9", 10},
    {'*', "ASTERISK", 11},
    {'#', "POUND", 12},
    {MH_KEY_UP, "UP", 1},
    {MH_KEY_DOWN, "DOWN", 6},
    {MH_KEY_LEFT, "LEFT", 2},
    {MH_KEY_RIGHT, "RIGHT", 5},
    {MH_KEY_SELECT, "SELECT", 8},
    {MH_KEY_SOFT1, "SOFT1", 90},
    {MH_KEY_SOFT2, "SOFT2", 91},
    {MH_KEY_SOFT3, "SOFT3", 92},
    {MH_KEY_SEND, "SEND", 0},
    {MH_KEY_END, "END", 0},
    {MH_KEY_POWER, "POWER", 0},
    {MH_KEY_SIDE_UP, "SIDE_UP", 96},
    {MH_KEY_SIDE_DOWN, "SIDE_DOWN", 97},
    {MH_KEY_SIDE_SEL, "SIDE_SEL", 98},
    {MH_KEY_CLEAR, "CLEAR", 99},
};

const KeyEntry* keyOf(int32_t code) {
    for (const KeyEntry& k : kKeys) {
        if (k.code == code) return &k;
    }
    return nullptr;
}

// The struct starts zeroed, so a field that the call leaves alone reads as 0 and not as an
// indeterminate value.
LcdInfo lcdInfo() {
    LcdInfo lcd{};
    MH_fbGetLcdInfo(1, &lcd);
    return lcd;
}

// Pins a 64-bit sum to the int32_t range instead of letting it wrap. An x of 100 with a w of
// 2147483647 gives 2147483747, which becomes 2147483647; a wrapped edge would be negative and lie
// left of x.
int32_t clampInt(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

void pushBool(bool v) {
    nativePush(v ? 1 : 0);
}

} // namespace

const char* keyNameOf(int32_t code) {
    const KeyEntry* k = keyOf(code);
    return k ? k->name : nullptr;
}

int32_t gameActionOf(int32_t code) {
    const KeyEntry* k = keyOf(code);
    return k ? k->gameAction : 0;
}

int32_t gameActionToKeyCode(int32_t action) {
    // Keys without an action hold 0 in the table, so without this test the loop would match its
    // first row and return the code of '0'.
    if (action == 0) return 0;
    for (const KeyEntry& k : kKeys) {
        // Each nonzero action stands in one row only, so the order of rows does not matter here: 9
        // gives '7', and gameActionOf turns '7' back into 9.
        if (k.gameAction == action) return k.code;
    }
    return 0;
}

void displayFlush(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Right and bottom edges are exclusive. A request of 10, 10, 50, 50 becomes {10, 10, 60, 60};
    // with a dirty rectangle of {40, 0, 100, 30}, sent is {40, 10, 60, 30} and goes out as x 40, y
    // 10, 20 wide and 20 high.
    const Rect request = {x, y, clampInt(int64_t(x) + w), clampInt(int64_t(y) + h)};
    Rect* dirty = gfx_get_dirty_rect();
    Rect sent;
    if (rect_intersect(&request, dirty, &sent)) {
        // Asked only once there is something to send, so a flush that misses the dirty rectangle
        // does not use up the full-screen one.
        if (takeFullScreenFlush()) {
            const LcdInfo lcd = lcdInfo();
            sent = {0, 0, lcd.width, lcd.height};
        }
        MH_fbFlush(1, sent.x0, sent.y0, sent.x1 - sent.x0, sent.y1 - sent.y0);
    }
    // What was drawn outside the request is not sent later.
    gfx_reset_dirty_rect();
}

HM_NATIVE(Java_org_kwis_msp_lcdui_DisplayProxy_isColor) {
    NativeArgs a(0, true);
    pushBool(lcdInfo().bitsPerPixel > 7);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_DisplayProxy_numColors) {
    NativeArgs a(0, true);
    // The mask keeps the shift count below 32, since shifting a 32-bit value further is undefined.
    // A depth of 16 gives 65536.
    nativePush(uint32_t(1) << (uint32_t(lcdInfo().depth) & 31));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_DisplayProxy_getBitsPerPixel) {
    NativeArgs a(0, true);
    nativePush(uint32_t(lcdInfo().bitsPerPixel));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_DisplayProxy_hasPointerEvents) {
    NativeArgs a(0, true);
    pushBool(false);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_DisplayProxy_hasPointerMotionEvents) {
    NativeArgs a(0, true);
    pushBool(false);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_DisplayProxy_hasRepeatEvents) {
    NativeArgs a(0, true);
    char value[20];
    // Only the result code decides: anything but -16 reports repeat events, and the text in value
    // is not looked at.
    pushBool(MH_sysGetProperty("KEYREPEAT", value, sizeof value) != -16);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_DisplayProxy_isDoubleBuffered) {
    NativeArgs a(0, true);
    pushBool(true);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_DisplayProxy_getWidth) {
    NativeArgs a(0, true);
    nativePush(uint32_t(lcdInfo().width));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_DisplayProxy_getHeight) {
    NativeArgs a(0, true);
    nativePush(uint32_t(lcdInfo().height));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_DisplayProxy_setEventTimer) {
    NativeArgs a(2, true);
    armEventTimer(a.i(0), a.i(1));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_DisplayProxy_flush__IIIIV) {
    NativeArgs a(4, true);
    displayFlush(a.i(0), a.i(1), a.i(2), a.i(3));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Display_getGameAction) {
    NativeArgs a(1, false);
    nativePush(uint32_t(gameActionOf(a.i(0))));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Display_getKeyCode) {
    NativeArgs a(1, false);
    nativePush(uint32_t(gameActionToKeyCode(a.i(0))));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Display_getKeyName) {
    NativeArgs a(1, false);
    const char* name = keyNameOf(a.i(0));
    nativePush(name ? rvk_newString(name, int32_t(std::strlen(name))) : 0);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Display_where) {
    NativeArgs a(0, false);
}
