// The process's one sound output, on SDL2: 44100 Hz, signed 16-bit stereo, opened with no
// format change allowed. When no device opens, SDL's "dummy" driver stands in, so the audio
// clock runs whatever the host has. The callback mixes, under the output's own lock and
// nothing else, a square-wave tone, a looped PCM wave and the MIDI stream
// (port/midi_stream.h). Every call here may come from any thread.
#pragma once

#include <cstdint>

constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;

// Opens the output on first use; later calls answer what that did. False only when not even
// the dummy driver opens.
bool audioOpen();
// Closes the output: its callback has stopped and the disk driver's file is complete. Tones
// waiting are cut; the next audioOpen opens it again.
void audioClose();
// The SDL driver in use ("pulseaudio", "disk", "dummy"...), "" while closed.
const char* audioDriver();
// Frames mixed since the output opened: the audio clock.
int64_t audioFramesMixed();

// A square wave of hz (none for hz <= 0) for ms milliseconds of the audio clock, replacing any
// tone that sounds; the answer is the tone's ticket. audioToneWait blocks until that tone has
// been mixed whole (true), or was cut or replaced (false). Without an output the wait lasts ms
// of the host clock instead.
uint64_t audioToneStart(int32_t hz, int64_t ms);
bool audioToneWait(uint64_t ticket);
// Silences the tone that sounds (from the next buffer on) and ends its wait.
void audioToneCut();

// A PCM wave: a WAV file that SDL reads, converted to the output's format, played in a loop
// beside tones and MIDI until audioWaveStop. A wave playing already is replaced. False (and
// nothing plays) when the file cannot be read.
bool audioWaveLoop(const char* path);
void audioWaveStop();
bool audioWavePlaying();
