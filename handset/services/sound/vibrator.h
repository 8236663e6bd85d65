// The vibrator: "./vibrate.wav" of the current directory played in a loop for the time asked,
// on the process's one sound output. Its timer is one of the VM's, so the vibrator runs on the
// VM thread; the control dialog asks through vibratorRequest.
#pragma once

#include <cstdint>

// The sound file, relative to the current directory. A missing file is not reported.
inline constexpr const char* kVibratorSound = "./vibrate.wav";

// VM thread. on = 0 stops the sound, yet the vibrator counts as running until its timer ends;
// on while running does nothing; otherwise the sound starts looping and the timer runs for ms.
void MH_vibControl(int32_t on, int32_t ms);
// The timer's expiry: stops the sound and the timer; the vibrator no longer runs.
void MH_vibStopTimeout();
// Any thread.
bool MH_vibRunning();
// Asks the VM thread for MH_vibControl(on, ms) (any thread; a waiting request is replaced).
void vibratorRequest(int32_t on, int32_t ms);

// Back to the state of a fresh start (tests).
void vibratorReset();
