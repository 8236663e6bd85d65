// The glue to Yamaha's MA-3 sound library "ma3smwemu.dll" (media ids 2..4): an optional
// library that, like the font library, is loaded only from the program's own folder, as the
// ".so" of the same stem. It is bound only when all 15 entry points are there. One sound
// instance with one loaded data set exists at a time; every answer is 0 or -1.
#pragma once

#include <cstdint>
#include <string>

// Binds the library from the program's folder; false (nothing bound) when it cannot be loaded
// or lacks an entry point.
bool maSoundBind();
// The same from an explicit folder (tests).
bool maSoundBindIn(const std::string& folder);
bool maSoundBound();
// Forgets the library (tests); a bound library stays loaded.
void maSoundUnbind();

int maSoundInit();
int maSoundLoad(const uint8_t* data, uint32_t length);
int maSoundStart(bool repeat);
int maSoundStop();
int maSoundPause();
int maSoundRestart();
int maSoundSeek(int32_t position);
int maSoundSetVolume(uint8_t volume);
int maSoundClose();
int maSoundDelete();
// The state of the loaded data set: 0 created, 1 loaded, 2 opened, 3 ready, 4 playing,
// 5 paused; -1 with no instance. An instance without data counts as created.
int maSoundGetState();
// Releases the instance and its data set whatever their state; the ids are then none.
void maSoundTeardown();
// The library's status callback (never registered).
void maSoundStatusCallback(int32_t code);
