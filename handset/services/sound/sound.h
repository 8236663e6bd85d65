// The handset's media services, by media id: 0 tone sequences (the beep thread, square waves
// on the audio output), 1 standard MIDI files (handset/services/midi_sequencer.h), 2..4 MA-3
// sound data (handset/services/ma3.h, only while that library is bound), 5 "video/mjpeg" and
// 6 "image/jpeg" (nothing plays them). They run on the VM thread; the end of a tone sequence
// comes back as handset event 11 with the record {1, 0, 0}.
#pragma once

#include <cstdint>

constexpr int32_t kMdaDataBytes = 102400;
constexpr int32_t kMdaTonePairs = 128;
// Frequencies of tone codes 16..52 (A4 to A7 by semitones); lower codes sound 200 Hz.
extern const int32_t kMdaNoteTable[37];

int32_t MH_mdaGetMediaId(const char* type);
int32_t MH_mdaGetMediaInfo(int32_t id, int32_t* flags);
// Copies the data into the device's buffer: the length, -8 while the device plays, -9 for a
// length outside 0..102400, -16 for ids without a buffer.
int32_t MH_mdaSetData(int32_t id, const uint8_t* data, int32_t length);
int32_t MH_mdaPlay(int32_t id, int32_t repeat);
int32_t MH_mdaStop(int32_t id);
int32_t MH_mdaGetVolume(int32_t id);
int32_t MH_mdaSetVolume(int32_t id, int32_t volume);
int32_t MH_mdaPause(int32_t id);
int32_t MH_mdaResume(int32_t id);
int32_t MH_mdaSeek(int32_t id, int32_t position);
// Plays count (code, duration in ms) pairs, at most 128: the number used.
int32_t MH_mdaPutToneData(const int32_t* codes, const int32_t* durations, int32_t count);
int32_t MH_mdaPutFreqToneData(int32_t a, int32_t b, int32_t c, int32_t d);
int32_t MH_mdaWriteData(int32_t id, const uint8_t* data, int32_t length);
int32_t MH_mdaReadData(int32_t id, uint8_t* buffer, int32_t length);
int32_t MH_mdaRecord(int32_t id);
int32_t MH_mdaControl(int32_t device, int32_t command, int32_t a, int32_t b);
// The window's handler of the end of a MIDI sequence; it only counts.
void MH_mdaSequenceDone();
uint32_t mdaSequenceDoneCount();

// A clip for the device is being made: what its play will need starts loading in the
// background (the synthesizer and its sound font for id 1).
void mdaPrepare(int32_t id);

// Starts the beep thread (once; the first tone sequence starts it too). False when no thread
// can be made.
bool mdaCreateBeepThread();
// The beep thread's CPU-time clock (tests); false before it runs.
bool mdaBeepThreadCpuClock(int* clock);
// Tone sequences that have ended since the process started (tests).
uint32_t mdaToneSequencesEnded();
