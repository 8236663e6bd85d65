/*
 * Reads a standard MIDI file from memory and turns its tracks into one time-ordered flow of stream
 * events. smfOpenImage checks the chunks and walks the whole file once to build the tempo map and
 * find the length, then rewinds. After that smfSeek moves to a start tick and writes the settings
 * in force there, and repeated smfReadEvents calls fill buffers from that point on. Both get their
 * events from smfGetNextEvent, which merges the tracks, and the positions, pending long message
 * and skipped ticks in SmfState carry over from one call to the next.
 */
#include "handset/services/sound/smf.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "handset/services/console.h"
#include "port/audio/midi_stream.h"
#include "port/global_lock.h"

namespace {

constexpr uint32_t kEventBytes = 12;
// Microseconds per quarter note, which is 120 beats a minute: the rate of a MIDI file until its
// first tempo event.
constexpr uint32_t kDefaultTempo = 500000;

uint32_t be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t be16(const uint8_t* p) {
    return uint16_t(p[0] << 8 | p[1]);
}

// The host's rounding multiply-divide: a * b / c to the nearest, halves away from zero.
uint32_t mulDiv(uint64_t a, uint64_t b, uint64_t c) {
    if (c == 0) return UINT32_MAX;
    // The product is formed in 128 bits so it cannot overflow, and a quotient too large for 32
    // bits is capped. For example 5 * 1 / 2 becomes (5 + 1) / 2 = 3.
    const unsigned __int128 q = ((unsigned __int128)a * b + c / 2) / c;
    return q > UINT32_MAX ? UINT32_MAX : uint32_t(q);
}

// A variable-length number of at most four bytes inside the track: the bytes it took, or -1
// when the track ends inside it or it runs longer.
int readVarLength(const SmfState* s, const SmfTrack& t, uint32_t* value) {
    // Seven bits per byte, highest first, with the top bit meaning that more follow: 0x81 0x48
    // gives 1 * 128 + 72 = 200 and answers 2. The track does not move; the caller consumes the
    // bytes.
    uint32_t v = 0;
    for (uint32_t i = 0; i < 4; ++i) {
        if (i >= t.bytesLeft) return -1;
        const uint8_t b = s->image[t.readPosition + i];
        v = v << 7 | (b & 0x7F);
        if (!(b & 0x80)) {
            *value = v;
            return int(i + 1);
        }
    }
    return -1;
}

void consume(SmfTrack& t, uint32_t n) {
    // The caller must have checked that n bytes are left, since bytesLeft is unsigned and would
    // wrap.
    t.readPosition += n;
    t.bytesLeft -= n;
}

void rewind(SmfState* s) {
    for (SmfTrack& t : s->tracks) {
        // The 8 bytes skipped are the chunk's "MTrk" and its length. The tempo map and the file's
        // length in ticks are kept.
        t.readPosition = t.fileOffset + 8;
        t.bytesLeft = t.length;
        t.tick = 0;
        t.runningStatus = 0;
        t.done = false;
    }
    s->tick = 0;
    s->flags = 0;
    s->pendingLength = 0;
    s->pendingData = nullptr;
    s->pendingDelta = 0;
    s->skippedTicks = 0;
}

bool isSmpte(uint16_t division) {
    return division & 0x8000;
}

// Ticks per second of an SMPTE division; 0 when it gives none.
uint32_t smpteTicksPerSecond(uint16_t division) {
    const uint8_t code = uint8_t(division >> 8);
    // The high byte is the negated frame rate and the low byte the ticks per frame: 0xE728 gives
    // 25 * 40 = 1000. The code 0xE3, minus 29, counts as 30.
    const int fps = code == 0xE3 ? 30 : -int(int8_t(code));
    return fps > 0 ? uint32_t(fps) * (division & 0xFF) : 0;
}

int buildFileIndex(SmfState* s) {
    const uint8_t* d = s->image;
    const uint32_t n = s->length;
    if (n < 8 || std::memcmp(d, "MThd", 4) != 0) return kSmfInvalid;
    const uint32_t headerLength = be32(d + 4);
    // The three 16-bit fields read next need at least six bytes; a longer header is accepted and
    // its extra bytes are skipped.
    if (headerLength <= 5 || headerLength > n - 8) return kSmfInvalid;
    s->format = be16(d + 8);
    s->trackCount = be16(d + 10);
    s->division = be16(d + 12);
    // A division that gives no ticks per second would divide every time by zero.
    if (isSmpte(s->division) ? smpteTicksPerSecond(s->division) == 0 : s->division == 0) {
        return kSmfInvalid;
    }
    // Held in 64 bits so that adding lengths cannot wrap. It never passes n, which keeps the
    // subtractions n - at below from going negative.
    uint64_t at = 8 + uint64_t(headerLength);
    s->tracks.reserve(s->trackCount);
    for (uint32_t i = 0; i < s->trackCount; ++i) {
        if (n - at < 8 || std::memcmp(d + at, "MTrk", 4) != 0) return kSmfInvalid;
        const uint32_t length = be32(d + at + 4);
        if (length > n - at - 8) return kSmfInvalid; // the track runs past the end of the file
        s->tracks.push_back(SmfTrack{uint32_t(at), length, 0, 0, 0, 0, false});
        at += 8 + uint64_t(length);
    }
    rewind(s);
    SmfEvent e;
    int r;
    uint32_t lastTick = 0;
    // Walks all events in time order. One bad event makes the whole file fail to open, and the
    // last tick seen, end markers included, becomes the length.
    while ((r = smfGetNextEvent(s, &e, kSmfNoLimit)) == kSmfOk) {
        lastTick = e.tick;
        if (e.status != 0xFF || e.data[0] != 0x51) continue;
        if (e.paramLength != 3) return kSmfInvalid;
        const uint32_t tempo = uint32_t(e.param[0]) << 16 | uint32_t(e.param[1]) << 8 | e.param[2];
        // The map has to begin at tick 0. With a division of 480 and a first tempo at tick 480,
        // the default entry goes in first and the new one starts at 480 * 500000 / 480000 = 500
        // ms.
        if (s->tempoMap.empty() && e.tick > 0) s->tempoMap.push_back({0, 0, kDefaultTempo});
        if (s->tempoMap.size() == s->tempoMap.capacity()) {
            s->tempoMap.reserve(s->tempoMap.size() + 16);
        }
        uint32_t ms = 0;
        if (!s->tempoMap.empty()) {
            const TempoEntry& p = s->tempoMap.back();
            ms = p.ms + mulDiv(e.tick - p.tick, p.tempo, uint64_t(s->division) * 1000);
        }
        // Two tempo events on the same tick are both kept; smfTicksToMs picks the later one.
        s->tempoMap.push_back({e.tick, ms, tempo});
    }
    if (r != kSmfEndOfFile) return r;
    // Leaves the map with at least one entry, which smfTicksToMs relies on when it takes the
    // front.
    if (s->tempoMap.empty()) s->tempoMap.push_back({0, 0, kDefaultTempo});
    s->lengthTicks = lastTick;
    rewind(s);
    return kSmfOk;
}

// The free bytes of a buffer, in whole words.
uint32_t freeBytes(const HostMidiBuffer* b) {
    // Rounded down to a multiple of 4: 13 bytes left count as 12.
    return b->bytesRecorded >= b->bufferLength ? 0 : (b->bufferLength - b->bytesRecorded) & ~3u;
}

void putWord(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

void putEvent(HostMidiBuffer* b, uint32_t delta, uint32_t event) {
    // Writes delta, a zero word and the event without checking for room; callers make sure 12
    // bytes are free.
    uint8_t* p = b->data + b->bytesRecorded;
    putWord(p, delta);
    putWord(p + 4, 0);
    putWord(p + 8, event);
    b->bytesRecorded += kEventBytes;
}

// Writes as much of the pending long message as fits: a long event, then its bytes (the
// leading 0xF0 first when it is still owed), padded to a word. What does not fit stays.
int insertParmData(SmfState* s, HostMidiBuffer* b, bool fresh) {
    const uint32_t room = freeBytes(b);
    if (room <= 15) {
        if (fresh && s->pendingDelta != 0) return kSmfInvalid; // no room for its first piece
        return kSmfOk;
    }
    // room is a multiple of 4, so the padded bytes fit as well. A 1500-byte message meeting an
    // empty 1024-byte buffer puts 1012 bytes here and leaves 488 for the next one.
    const uint32_t n = std::min(room - kEventBytes, s->pendingLength);
    putEvent(b, s->pendingDelta, kMidiEventLong << 24 | n);
    uint8_t* out = b->data + b->bytesRecorded;
    uint32_t copied = 0;
    // The 0xF0 is counted in pendingLength but is not among the bytes at pendingData, so one byte
    // less is copied in the piece that carries it.
    if (n > 0 && (s->flags & kSmfFlagInsertF0)) {
        out[copied++] = 0xF0;
        s->flags &= ~kSmfFlagInsertF0;
    }
    std::memcpy(out + copied, s->pendingData, n - copied);
    s->pendingData += n - copied;
    const uint32_t padded = (n + 3) & ~3u;
    std::memset(out + n, 0, padded - n);
    b->bytesRecorded += padded;
    s->pendingLength -= n;
    // The wait belongs to the first piece only; the rest follow without delay.
    s->pendingDelta = 0;
    return kSmfOk;
}

} // namespace

int smfOpenImage(const uint8_t* data, uint32_t length, SmfState** state) {
    *state = nullptr;
    if (!data) return kSmfOpenFailed;
    auto* s = new (std::nothrow) SmfState;
    if (!s) return kSmfNoMemory;
    // Only the pointer is kept, so the caller's bytes must outlive the state. smfCloseFile does
    // not free them.
    s->image = data;
    s->length = length;
    int r;
    // The track list and tempo map may throw when they grow; that becomes kSmfNoMemory and the
    // state is deleted below.
    try {
        r = buildFileIndex(s);
    } catch (const std::bad_alloc&) {
        r = kSmfNoMemory;
    }
    if (r != kSmfOk) {
        delete s;
        return r;
    }
    *state = s;
    return kSmfOk;
}

void smfCloseFile(SmfState* state) {
    delete state;
}

int smfGetFileInfo(const SmfState* s, SmfFileInfo* info) {
    if (!s || !info) return kSmfInvalid;
    *info = SmfFileInfo{s->division, s->lengthTicks, s->trackCount};
    return kSmfOk;
}

int smfGetNextEvent(SmfState* s, SmfEvent* e, uint64_t limit) {
    if (s->flags & kSmfFlagEndOfFile) return kSmfEndOfFile;
    SmfTrack* best = nullptr;
    uint64_t bestTick = 0;
    int bestBytes = 0;
    // Looks at the next delta of every unfinished track without consuming it and takes the
    // earliest. On equal ticks the track that comes first in the file wins, because the comparison
    // is strict.
    for (SmfTrack& t : s->tracks) {
        if (t.done) continue;
        uint32_t delta;
        const int used = readVarLength(s, t, &delta);
        if (used < 0) return kSmfInvalid; // the track ends without its end marker
        const uint64_t at = uint64_t(t.tick) + delta;
        if (!best || at < bestTick) {
            best = &t;
            bestTick = at;
            bestBytes = used;
        }
    }
    if (!best) {
        s->flags |= kSmfFlagEndOfFile;
        return kSmfEndOfFile;
    }
    // Nothing has been consumed yet, so the same event is still there for a later call with a
    // higher limit.
    if (bestTick >= limit) return kSmfReachedTick;
    if (bestTick > UINT32_MAX) return kSmfInvalid;
    SmfTrack& t = *best;
    consume(t, uint32_t(bestBytes));
    // The end marker FF 2F 00 alone takes three bytes, so a track that still holds its marker has
    // at least these.
    if (t.bytesLeft < 3) return kSmfInvalid;
    // Counted from the previous event of any track: events at tick 100 in one track and 140 in
    // another give deltas of 100 and 40.
    e->delta = uint32_t(bestTick) - s->tick;
    e->tick = s->tick = t.tick = uint32_t(bestTick);
    e->paramLength = 0;
    e->param = nullptr;
    e->data[0] = e->data[1] = 0;
    uint8_t status = s->image[t.readPosition];
    // A byte below 0x80 is already data, so it is not consumed and the track's last channel status
    // applies again.
    if (status < 0x80) {
        if (!t.runningStatus) return kSmfInvalid;
        status = t.runningStatus;
    } else {
        consume(t, 1);
    }
    e->status = status;
    if (status < 0xF0) {
        t.runningStatus = status;
        // Program change and channel pressure carry one data byte, the other channel messages two.
        const uint32_t n = (status >> 4) == 0xC || (status >> 4) == 0xD ? 1 : 2;
        if (t.bytesLeft < n) return kSmfInvalid;
        for (uint32_t i = 0; i < n; ++i) e->data[i] = s->image[t.readPosition + i];
        consume(t, n);
        return kSmfOk;
    }
    if (status != 0xFF && status != 0xF0 && status != 0xF7) return kSmfInvalid;
    // System exclusive and meta events end running status, so the next channel message must bring
    // its own status byte.
    t.runningStatus = 0;
    if (status == 0xFF) {
        if (t.bytesLeft < 1) return kSmfInvalid;
        e->data[0] = s->image[t.readPosition];
        consume(t, 1);
    }
    uint32_t length;
    const int used = readVarLength(s, t, &length);
    if (used < 0) return kSmfInvalid;
    consume(t, uint32_t(used));
    if (length > t.bytesLeft) return kSmfInvalid;
    e->paramLength = length;
    // Points into the image instead of copying, and holds only as long as the image does.
    e->param = s->image + t.readPosition;
    consume(t, length);
    // The track is left out of the merge from now on, even if bytes follow its marker.
    if (status == 0xFF && e->data[0] == 0x2F) t.done = true;
    return kSmfOk;
}

int smfReadEvents(SmfState* s, HostMidiBuffer* b, uint64_t limit) {
    b->bytesRecorded = 0;
    // The rest of a long message cut off by the previous buffer goes first, before any new event
    // is read.
    if (s->pendingLength) insertParmData(s, b, false);
    if (s->flags & kSmfFlagEndOfFile) return kSmfEndOfFile;
    // 16 bytes are a long event's 12-byte head plus one word of data. The loop also ends while a
    // message is still pending, so later events cannot overtake it.
    while (!s->pendingLength && freeBytes(b) >= 16) {
        SmfEvent e;
        const int r = smfGetNextEvent(s, &e, limit);
        if (r == kSmfReachedTick) {
            // Reaching the limit counts as the end of the file, and the flag keeps it that way
            // until a rewind.
            s->flags |= kSmfFlagEndOfFile;
            break;
        }
        if (r != kSmfOk) break;
        // Events that are not sent still take time. A text event 10 ticks after one note and 20
        // before the next gives that next note a delta of 30.
        const uint32_t delta = e.delta + s->skippedTicks;
        if (e.status < 0xF0) {
            // Status lowest, then the two data bytes: a note-on 0x90 with 60 and 100 fills the low
            // 24 bits with 0x643C90.
            putEvent(b, delta, kMidiEventShort << 24 | e.status | e.data[0] << 8 | e.data[1] << 16);
            s->skippedTicks = 0;
        } else if (e.status == 0xFF) {
            if (e.data[0] != 0x51) {
                s->skippedTicks = delta;
                continue;
            }
            if (e.paramLength != 3) {
                osDepPrintf("smfReadEvents: Corrupt tempo event\n");
                return kSmfInvalid;
            }
            putEvent(b, delta,
                     kMidiEventTempo << 24 | uint32_t(e.param[0]) << 16 |
                         uint32_t(e.param[1]) << 8 | e.param[2]);
            s->skippedTicks = 0;
        } else {
            const bool f0 = e.status == 0xF0;
            s->pendingLength = e.paramLength + (f0 ? 1 : 0);
            // An empty message has nothing to send, so only its ticks are kept.
            if (s->pendingLength == 0) {
                s->skippedTicks = delta;
                continue;
            }
            s->pendingData = e.param;
            s->pendingDelta = delta;
            s->skippedTicks = 0;
            // The reader has consumed the 0xF0 as the status byte, so insertParmData must add it.
            // A message that began with 0xF7 goes out without it.
            if (f0) s->flags |= kSmfFlagInsertF0;
            if (insertParmData(s, b, true) != kSmfOk) break;
        }
    }
    return (s->flags & kSmfFlagEndOfFile) ? kSmfEndOfFile : kSmfOk;
}

int smfSeek(SmfState* s, uint32_t tick, HostMidiBuffer* b) {
    rewind(s);
    b->bytesRecorded = 0;
    bool haveTempo = false;
    uint8_t tempo[3] = {};
    int16_t program[16];
    int16_t controller[16][120];
    // All bits set reads as -1 in each entry, meaning that no event set it; real values are 0 or
    // more.
    std::memset(program, 0xFF, sizeof program);
    std::memset(controller, 0xFF, sizeof controller);
    SmfEvent e;
    int r;
    // Plays through everything before tick silently and keeps the last tempo, program and
    // controller values; notes and long messages are dropped. Controller numbers from 120 up are
    // channel mode messages and are left out.
    while ((r = smfGetNextEvent(s, &e, tick)) == kSmfOk) {
        const uint8_t kind = e.status & 0xF0, channel = e.status & 0x0F;
        if (kind == 0xC0) {
            program[channel] = e.data[0];
        } else if (kind == 0xB0 && e.data[0] < 120) {
            controller[channel][e.data[0]] = e.data[1];
        } else if (e.status == 0xFF && e.data[0] == 0x51) {
            if (e.paramLength != 3) return kSmfInvalid;
            std::memcpy(tempo, e.param, 3);
            haveTempo = true;
        }
    }
    // There must be an event at or after tick; a start beyond the last one fails. For tick 0 the
    // first event already stops the loop, so the buffer stays empty.
    if (r != kSmfReachedTick) return r;
    // At most 1 tempo, 16 programs and 16 * 120 controllers are written: 1937 events or 23244
    // bytes. A smaller buffer may give kSmfNoMemory, and the caller then tries again with a larger
    // one.
    auto put = [&](uint32_t event) {
        if (freeBytes(b) < kEventBytes) return false;
        putEvent(b, 0, event);
        return true;
    };
    if (haveTempo &&
        !put(kMidiEventTempo << 24 | uint32_t(tempo[0]) << 16 | uint32_t(tempo[1]) << 8 | tempo[2]))
        return kSmfNoMemory;
    for (int c = 0; c < 16; ++c) {
        if (program[c] >= 0 && !put(uint32_t(0xC0 | c) | uint32_t(program[c]) << 8))
            return kSmfNoMemory;
    }
    for (int c = 0; c < 16; ++c) {
        for (int k = 0; k < 120; ++k) {
            if (controller[c][k] >= 0 &&
                !put(uint32_t(0xB0 | c) | uint32_t(k) << 8 | uint32_t(controller[c][k]) << 16))
                return kSmfNoMemory;
        }
    }
    for (SmfTrack& t : s->tracks) t.tick = tick;
    s->tick = tick;
    return kSmfOk;
}

uint32_t smfTicksToMs(const SmfState* s, uint32_t tick) {
    if (tick > s->lengthTicks) tick = s->lengthTicks;
    if (isSmpte(s->division)) {
        return mulDiv(tick, 1000, smpteTicksPerSecond(s->division));
    }
    const TempoEntry* entry = &s->tempoMap.front();
    // Takes the last entry at or before tick. With a division of 480, 500000 from tick 0 and
    // 250000 from tick 960, tick 1440 gives 1000 + 480 * 250000 / 480000 = 1250 ms.
    for (const TempoEntry& t : s->tempoMap) {
        if (t.tick <= tick) entry = &t;
    }
    return entry->ms + mulDiv(tick - entry->tick, entry->tempo, uint64_t(s->division) * 1000);
}

int smfErrorToMci(int result) {
    // The sequencer returns these numbers as its own results: 264 equals its kSeqErrorNoMemory and
    // 274 its kSeqErrorWrongState.
    switch (result) {
    case kSmfOk: return 0;
    case kSmfNoMemory: return 264;
    case kSmfInvalid:
    case kSmfOpenFailed:
    case 4: return 296;
    default: return 274;
    }
}
