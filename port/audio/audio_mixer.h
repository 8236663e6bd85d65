// Between the audio output and the MIDI stream (both port/): the output's lock, which the
// callback holds while it mixes, and the stream's share of a mix.
#pragma once

#include <cstdint>
#include <mutex>

std::mutex& audioMixerMutex();
// Under the mixer lock, on the audio thread: adds `frames` frames of the stream's sound to acc
// (interleaved stereo) and plays the events that fall due inside them.
void midiStreamMix(int32_t* acc, int frames);
