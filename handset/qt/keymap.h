// PC keys to handset keys.
#pragma once

#include <Qt>

#include <cstdint>

struct PcKey {
    int32_t code; // MH_KEY_* code; 0 when the key is no handset key
    bool keypad;  // a numeric-keypad key: its typed character is not a character event
};

// Backspace CLEAR, Return and Enter SELECT, the arrows, F1 F2 F3 the side keys, F6 FLIPUP,
// F7 FLIPDOWN, F10 F11 F12 the soft keys; keypad digits and '*' as themselves, keypad '/' as
// '#', keypad '+', '-' and '.' as no key.
PcKey keyMapVirtual(int key, Qt::KeyboardModifiers modifiers);
