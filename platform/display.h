// The display natives' key tables and flush (org.kwis.msp.lcdui.Display and DisplayProxy).
#pragma once

#include <cstdint>

// The name of a handset key code ("UP", "SOFT1", "5", ...), or null.
const char* keyNameOf(int32_t code);
// The game action of a key code, 0 for none; and the key code of a game action, 0 for none.
int32_t gameActionOf(int32_t code);
int32_t gameActionToKeyCode(int32_t action);
// Sends the part of the dirty rectangle inside x, y, w, h to MH_fbFlush (the whole screen for
// the first flush after boot that sends anything), then forgets the dirty rectangle.
void displayFlush(int32_t x, int32_t y, int32_t w, int32_t h);
