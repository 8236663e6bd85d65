// The standard MIDI file reader behind the MIDI sequencer: it indexes a file held in memory
// (header, tracks, tempo map), hands out its events merged by tick (ties in track order) and
// fills stream buffers (port/midi_stream.h) with them. Every length and position read from
// the file is checked against the file and its track before it is used.
#pragma once

#include <cstdint>
#include <vector>

struct HostMidiBuffer;

enum : int {
    kSmfOk = 0,
    kSmfInvalid = 1,
    kSmfNoMemory = 2,
    kSmfOpenFailed = 3,
    kSmfEndOfFile = 11,
    kSmfReachedTick = 12,
};

// No tick limit.
constexpr uint64_t kSmfNoLimit = UINT64_MAX;

struct TempoEntry {
    uint32_t tick;
    uint32_t ms;    // time at that tick
    uint32_t tempo; // microseconds per quarter note from that tick on
};

struct SmfTrack {
    uint32_t fileOffset; // of the chunk header
    uint32_t length;     // of the chunk data
    uint32_t tick;       // of the last event read
    uint32_t bytesLeft;
    uint32_t readPosition; // in the file
    uint8_t runningStatus; // 0: none
    bool done;             // end of track seen
};

// One event of the file. Channel messages carry their status and data bytes; meta events
// (status 0xFF, type in data[0]) and system exclusive messages (0xF0, 0xF7) their bytes.
struct SmfEvent {
    uint32_t tick;
    uint32_t delta; // ticks since the file's previous event
    uint8_t status;
    uint8_t data[2];
    uint32_t paramLength;
    const uint8_t* param;
};

enum : uint32_t {
    kSmfFlagEndOfFile = 0x01,
    kSmfFlagInsertF0 = 0x02, // the pending long message still owes its 0xF0
};

struct SmfState {
    const uint8_t* image = nullptr;
    uint32_t length = 0;
    uint16_t format = 0;
    uint16_t trackCount = 0;
    uint16_t division = 0;
    uint32_t tick = 0;
    uint32_t lengthTicks = 0;
    uint32_t flags = 0;
    std::vector<TempoEntry> tempoMap;
    // A long message that did not fit its buffer: what is left of it.
    uint32_t pendingLength = 0;
    const uint8_t* pendingData = nullptr;
    uint32_t pendingDelta = 0;
    // Ticks of events left out of the stream (meta events other than tempo), carried into
    // the next event written so that nothing after them moves.
    uint32_t skippedTicks = 0;
    std::vector<SmfTrack> tracks;
};

struct SmfFileInfo {
    uint32_t division;
    uint32_t lengthTicks;
    uint32_t trackCount;
};

// Opens the reader on a file image that stays valid while it is open; 0 and the state, or
// the reason (the state is then null).
int smfOpenImage(const uint8_t* data, uint32_t length, SmfState** state);
void smfCloseFile(SmfState* state);
int smfGetFileInfo(const SmfState* state, SmfFileInfo* info);
// The next event in merged order below the limit: 0, 11 (end of file), 12 (the next event
// lies at or past the limit; nothing consumed) or 1 (invalid data).
int smfGetNextEvent(SmfState* state, SmfEvent* event, uint64_t limit);
// Fills a stream buffer with the events below the limit: 11 once the end of the file (or the
// limit) is reached, else 0.
int smfReadEvents(SmfState* state, HostMidiBuffer* buffer, uint64_t limit);
// Rewinds and reads up to the tick, then writes at delta 0 the tempo, programs and
// controller values in force there; 2 when they do not fit the buffer.
int smfSeek(SmfState* state, uint32_t tick, HostMidiBuffer* buffer);
// Milliseconds at a tick: SMPTE divisions by frames, metrical ones by the tempo map.
uint32_t smfTicksToMs(const SmfState* state, uint32_t tick);
// The sequencer's error for a reader result.
int smfErrorToMci(int result);
