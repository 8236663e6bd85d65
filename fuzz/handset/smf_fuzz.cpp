// MIDI files come from programs: any bytes must be refused or read whole without a fault, and
// what is read must hold together (ticks never go back, buffers never overflow, every long
// message is handed over whole).
#include <cstring>
#include <vector>

#include "handset/services/sound/smf.h"
#include "port/audio/midi_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SmfState* s = nullptr;
    if (smfOpenImage(data, uint32_t(size), &s) != kSmfOk) {
        if (s) __builtin_trap();
        return 0;
    }
    for (size_t i = 1; i < s->tempoMap.size(); ++i) {
        if (s->tempoMap[i].tick < s->tempoMap[i - 1].tick) __builtin_trap();
    }
    SmfEvent e;
    uint32_t last = 0;
    while (smfGetNextEvent(s, &e, kSmfNoLimit) == kSmfOk) {
        if (e.tick < last || e.tick - last != e.delta) __builtin_trap();
        if (e.param && (e.param < data || e.param + e.paramLength > data + size)) __builtin_trap();
        last = e.tick;
    }
    // The stream buffers of a whole play, as the sequencer fills them.
    std::vector<uint8_t> bytes(1024);
    HostMidiBuffer b;
    b.data = bytes.data();
    b.bufferLength = uint32_t(bytes.size());
    // A file without events has nothing to seek to (the play then fails).
    const int seek = smfSeek(s, 0, &b);
    if (seek != kSmfOk && !(seek == kSmfEndOfFile && last == 0)) __builtin_trap();
    for (int n = 0; seek == kSmfOk && n < 100000; ++n) {
        const int r = smfReadEvents(s, &b, uint64_t(s->lengthTicks) + 1);
        if (b.bytesRecorded > b.bufferLength || (b.bytesRecorded & 3)) __builtin_trap();
        if (r == kSmfEndOfFile) break;
    }
    smfCloseFile(s);
    return 0;
}
