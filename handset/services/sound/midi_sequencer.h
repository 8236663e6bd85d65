// The MIDI sequencer and player behind media id 1: one per process. It opens a standard MIDI
// file (handset/services/smf.h), preplays it into a ring of stream buffers and feeds them to
// the host's MIDI stream (port/midi_stream.h), refilling each buffer as the stream hands it
// back on its own thread. When a sequence has run out it tells its receiver (the handset
// window, which calls MH_mdaSequenceDone on its own thread).
//
// The sequencer has a lock of its own: the stream's returns take it, and the calls that wait
// for them (stop, preroll, close) wait on it, so no caller holds the global lock while it
// waits and no return needs it.
#pragma once

#include <cstdint>

struct MidiStreamDriver;

enum MidiSequencerState : int {
    kSeqNoFile = 0,
    kSeqOpened = 1,
    kSeqPrerolling = 2,
    kSeqPrerolled = 3,
    kSeqPlaying = 4,
    kSeqPaused = 5,
    kSeqStopping = 6,
    kSeqResetting = 7,
};

// Sequencer results.
enum : int {
    kSeqOk = 0,
    kSeqErrorNoMemory = 264,
    kSeqErrorWrongState = 274,
    kSeqErrorOutput = 276,
};

// The receiver of the end of every sequence; called with the sequencer's lock held, so it
// only queues work elsewhere.
using MidiSequenceEnd = void (*)();

// Makes the sequence and its buffers (once; later calls change the receiver). 0, or -1 when
// memory is short. The synthesizer loads when a MIDI clip is made (mdaPrepare) or, at the
// latest, when the first play opens the stream.
int midiPlayerCreate(MidiSequenceEnd receiver);
// Stops what plays, closes the open file and opens a copy of the data: 0, or -1 with
// "MIDI Sequencer Can not open File! " when it is no MIDI file.
int openMIDIFile(const uint8_t* data, uint32_t length);
// Preplays the open file from its start and starts it: 0 or -1.
int midiPlayerPlay();
// Stops what plays and waits until the stream has handed every buffer back.
int midiPlayerStop();
// The left channel of the stream's volume (0..65535); 0 without an open stream.
uint32_t midiPlayerGetVolume();
// Sets the volume word (left channel low, right high); -1 without an open stream.
int midiPlayerSetVolume(uint32_t volume);

// Stops what plays and waits until every buffer is back (the player's stop).
int seqStop();

int midiSequencerState();
// The stream calls the sequencer uses: the host's unless a test installs others (null
// restores the host's). Only while no stream is open.
void midiSequencerSetDriver(const MidiStreamDriver* driver);
