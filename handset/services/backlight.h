// The backlight and the LED. The backlight lights the LCD (lcdSetBacklightOn, then a flush of
// the whole LCD) and dims it again when its timer, one of the VM's, expires. While the
// auto-light flag is set, every skin-key press lights it for 7000 ms.
//
// Everything that changes the backlight runs on the VM thread, which alone touches the VM's
// timer queue: the window (key presses) and start-up ask through backlightRequest, which the
// VM thread serves between two instructions.
#pragma once

#include <cstdint>

// What a lit LCD lasts after a key press (mode 3 and auto-light).
inline constexpr int32_t kBacklightKeyMs = 7000;

enum BacklightMode : int32_t {
    kBacklightTimed = 0,  // light, dim after ms
    kBacklightDim = 1,    // dim
    kBacklightAlways = 2, // light for good; key presses no longer relight
    kBacklightDefault = 3 // light, dim after 7000 ms, key presses relight
};

// VM thread. Every mode first cancels the timer; any other mode does nothing. Always 0.
int32_t MH_backlightControl(int32_t ignored, int32_t mode, int32_t ignored2, int32_t ms);
// Sets or clears the backlight-on flag and flushes the whole LCD (VM thread).
void MH_backlightLit();
void MH_backlightDim();
// The timer's expiry: cancels the timer and dims.
void MH_backlightTimeout();

// Any thread.
bool MH_backlightAutoLight();
// Asks the VM thread for MH_backlightControl(mode, ms). A request that is still waiting is
// replaced by the newer one.
void backlightRequest(int32_t mode, int32_t ms);
// A skin key was pressed (the window asks for mode 0 with 7000 ms): served like
// backlightRequest, but only while the auto-light flag is still set when the VM thread gets to
// it (a Jlet may have cleared it since the press).
int32_t backlightKeyRequest(int32_t mode, int32_t ms);

// The LED is not emulated.
void MH_ledControl(int32_t a, int32_t b);
int32_t MH_ledGetState();

// Back to the state of a fresh start (tests): flags as at start, no request waiting.
void backlightReset();
