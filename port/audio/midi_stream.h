// The host's MIDI stream: the stand-in for the stream device the MIDI sequencer was written
// for, rendered by FluidSynth into the audio output (port/audio_output.h). A stream plays the
// buffers handed to it in order; events are timed on the audio clock from their delta ticks
// by the stream's time division (metrical or SMPTE) and tempo. A played buffer (and, at a
// stop or reset, every queued one) is handed back on a thread of its own, never on the audio
// thread and never while the stream's lock is held, so the callback may call the stream again.
#pragma once

#include <cstdint>

// A buffer of stream events. Each event is three little-endian words: delta ticks, stream id
// (0), event word (type << 24 | 24-bit parameter); a long message (type bit 0x80) is followed
// by its parameter's length of bytes, padded to a multiple of 4.
struct HostMidiBuffer {
    uint8_t* data = nullptr;
    uint32_t bufferLength = 0;
    uint32_t bytesRecorded = 0;
    uintptr_t user = 0;
    uint32_t flags = 0;
    // The stream's own.
    uint32_t played = 0;
    HostMidiBuffer* next = nullptr;
};

enum : uint32_t {
    kMidiBufferDone = 0x01,
    kMidiBufferPrepared = 0x02,
    kMidiBufferQueued = 0x04,
};

// Event types (top byte of the event word).
enum : uint32_t {
    kMidiEventShort = 0x00, // status | data1 << 8 | data2 << 16
    kMidiEventTempo = 0x01, // microseconds per quarter note
    kMidiEventNop = 0x02,
    kMidiEventLong = 0x80, // length in the low 24 bits; the bytes follow
};

// Results.
enum : int {
    kMidiOk = 0,
    kMidiErrorBusy = 4,        // a stream is open already
    kMidiErrorBadHandle = 5,   // no such stream
    kMidiErrorNoDevice = 6,    // the synthesizer has no sound font
    kMidiErrorInvalid = 11,    // a parameter out of range
    kMidiErrorUnprepared = 64, // the buffer was not prepared
    kMidiErrorPlaying = 65,    // buffers are still queued
};

using HostMidiDone = void (*)(HostMidiBuffer* buffer, void* user);

// The stream calls, as the sequencer uses them; hostMidiStreams() answers the real ones, and
// tests hand the sequencer others that record what they get.
struct MidiStreamDriver {
    // Opens the one stream, paused, with the callback for returned buffers; *handle is never 0.
    int (*open)(uint32_t* handle, HostMidiDone done, void* user);
    // The time division: ticks per quarter note, or (bit 15) -frames per second << 8 | ticks
    // per frame. Divisions that give no ticks per second are refused.
    int (*setDivision)(uint32_t handle, uint32_t division);
    int (*prepare)(uint32_t handle, HostMidiBuffer* buffer);
    int (*unprepare)(uint32_t handle, HostMidiBuffer* buffer);
    int (*out)(uint32_t handle, HostMidiBuffer* buffer);
    int (*restart)(uint32_t handle);
    int (*pause)(uint32_t handle);
    // Stop: every note off at once, every queued buffer handed back, position 0. Reset: the
    // same, for a stream that is being prepared again.
    int (*stop)(uint32_t handle);
    int (*reset)(uint32_t handle);
    // Refused while buffers are queued.
    int (*close)(uint32_t handle);
    // The output volume: left channel in the low 16 bits, right in the high 16.
    int (*getVolume)(uint32_t handle, uint32_t* volume);
    int (*setVolume)(uint32_t handle, uint32_t volume);
};
const MidiStreamDriver& hostMidiStreams();

// The sound font: HANDEMU_SOUNDFONT when set, else /usr/share/sounds/sf2/default-GM.sf2.
// Setting it takes effect at the next load.
void midiStreamSetSoundFont(const char* path);
const char* midiStreamSoundFont();
// Starts loading the synthesizer and its font in the background; a stream's open waits for it.
void midiStreamPrepareSynth();
// Why the last open failed ("" when it did not).
const char* midiStreamError();
