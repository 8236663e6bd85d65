/*
 * Translates a Qt key in two passes: keys that mean the same anywhere on the keyboard first, then
 * characters that count only when they come from the numeric keypad.
 */
#include "handset/qt/keymap.h"

#include "handset/services/keycodes.h"

PcKey keyMapVirtual(int key, Qt::KeyboardModifiers modifiers) {
    switch (key) {
    case Qt::Key_Backspace: return {MH_KEY_CLEAR, false};
    case Qt::Key_Return:
    case Qt::Key_Enter: return {MH_KEY_SELECT, false};
    case Qt::Key_Left: return {MH_KEY_LEFT, false};
    case Qt::Key_Up: return {MH_KEY_UP, false};
    case Qt::Key_Right: return {MH_KEY_RIGHT, false};
    case Qt::Key_Down: return {MH_KEY_DOWN, false};
    case Qt::Key_F1: return {MH_KEY_SIDE_UP, false};
    case Qt::Key_F2: return {MH_KEY_SIDE_DOWN, false};
    case Qt::Key_F3: return {MH_KEY_SIDE_SEL, false};
    case Qt::Key_F6: return {MH_KEY_FLIPUP, false};
    case Qt::Key_F7: return {MH_KEY_FLIPDOWN, false};
    case Qt::Key_F10: return {MH_KEY_SOFT1, false};
    case Qt::Key_F11: return {MH_KEY_SOFT2, false};
    case Qt::Key_F12: return {MH_KEY_SOFT3, false};
    default: break;
    }
    // Only the modifier tells a keypad 5 from the main row's 5; the latter leaves here as no
    // handset key.
    if (!(modifiers & Qt::KeypadModifier)) return {0, false};
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return {'0' + (key - Qt::Key_0), true};
    switch (key) {
    case Qt::Key_Asterisk: return {'*', true};
    case Qt::Key_Slash: return {'#', true};
    // Code 0 with the keypad flag set: no handset key, and the typed character is dropped too.
    case Qt::Key_Plus:
    case Qt::Key_Minus:
    case Qt::Key_Period:
    case Qt::Key_Comma: return {0, true};
    default: return {0, false};
    }
}
