// The standard MIDI file reader against midicsv: files made by csvmidi (formats 0 and 1,
// running status, equal ticks across tracks, system exclusive) read back in the order midicsv
// lists them merged by tick with ties in track order; tempo maps as computed by hand; broken
// files refused, also by the media service.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "handset/services/sound/midi_sequencer.h"
#include "handset/services/sound/smf.h"
#include "handset/services/sound/sound.h"
#include "tests/handset/scratch_dir.h"
#include "tests/handset/sound_support.h"

namespace {

using namespace sound_test;

// Three tracks at 480 ticks per quarter, with tempo changes alone in the first. Several events of
// different tracks share ticks 0, 480 and 960, which tests the tie order, and the tracks end at
// 1440, 1200 and 1300, so their end events fall between or after the events of others.
const char* kFormat1 = "0, 0, Header, 1, 3, 480\n"
                       "1, 0, Start_track\n"
                       "1, 0, Title_t, \"tempo\"\n"
                       "1, 0, Tempo, 500000\n"
                       "1, 960, Tempo, 250000\n"
                       "1, 1440, Tempo, 600000\n"
                       "1, 1440, End_track\n"
                       "2, 0, Start_track\n"
                       "2, 0, Control_c, 0, 7, 100\n"
                       "2, 0, Program_c, 0, 5\n"
                       "2, 0, Note_on_c, 0, 60, 100\n"
                       "2, 480, Note_on_c, 0, 60, 0\n"
                       "2, 480, Note_on_c, 0, 62, 100\n" // running status
                       "2, 480, Pitch_bend_c, 0, 9000\n"
                       "2, 960, Note_off_c, 0, 62, 0\n"
                       "2, 960, System_exclusive, 4, 126, 127, 9, 247\n"
                       "2, 1000, Text_t, \"text\"\n"
                       "2, 1200, End_track\n"
                       "3, 0, Start_track\n"
                       "3, 0, Program_c, 9, 1\n" // the same tick as track 2's: after it
                       "3, 480, Note_on_c, 9, 36, 90\n"
                       "3, 480, Channel_aftertouch_c, 9, 40\n"
                       "3, 960, Poly_aftertouch_c, 9, 36, 10\n"
                       "3, 1300, Note_off_c, 9, 36, 0\n"
                       "3, 1300, End_track\n"
                       "0, 0, End_of_file\n";

// One track at 96 ticks per quarter. The chord at tick 0 and the pair of releases at 96 must keep
// their file order, and the track ends 100 ticks after its last message.
const char* kFormat0 = "0, 0, Header, 0, 1, 96\n"
                       "1, 0, Start_track\n"
                       "1, 0, Note_on_c, 3, 64, 80\n"
                       "1, 0, Note_on_c, 3, 67, 80\n"
                       "1, 0, Note_on_c, 3, 71, 80\n"
                       "1, 96, Note_off_c, 3, 64, 0\n"
                       "1, 96, Note_off_c, 3, 67, 0\n"
                       "1, 200, Note_off_c, 3, 71, 0\n"
                       "1, 200, System_exclusive_packet, 2, 1, 2\n"
                       "1, 300, End_track\n"
                       "0, 0, End_of_file\n";

// One event as midicsv writes it, without its track.
std::string describe(const SmfEvent& e) {
    std::ostringstream s;
    s << e.tick << ", ";
    // The low four bits are a channel only for the statuses 0x80 to 0xEF. The default branch, for
    // 0xF0 and above, does not use it.
    const int ch = e.status & 0x0F;
    switch (e.status & 0xF0) {
    case 0x80: s << "Note_off_c, " << ch << ", " << int(e.data[0]) << ", " << int(e.data[1]); break;
    case 0x90: s << "Note_on_c, " << ch << ", " << int(e.data[0]) << ", " << int(e.data[1]); break;
    case 0xA0:
        s << "Poly_aftertouch_c, " << ch << ", " << int(e.data[0]) << ", " << int(e.data[1]);
        break;
    case 0xB0: s << "Control_c, " << ch << ", " << int(e.data[0]) << ", " << int(e.data[1]); break;
    case 0xC0: s << "Program_c, " << ch << ", " << int(e.data[0]); break;
    case 0xD0: s << "Channel_aftertouch_c, " << ch << ", " << int(e.data[0]); break;
    // The bend value has 14 bits with the low seven first. For 9000 the data bytes are 40 and 70,
    // as 70 * 128 + 40 = 9000.
    case 0xE0: s << "Pitch_bend_c, " << ch << ", " << (e.data[0] | e.data[1] << 7); break;
    default:
        // For a meta event, status 0xFF, data[0] holds the meta type, and its contents are in
        // param with their length in paramLength.
        if (e.status == 0xFF && e.data[0] == 0x2F) {
            s << "End_track";
        } else if (e.status == 0xFF && e.data[0] == 0x51) {
            // The tempo is three bytes, highest first, in microseconds per quarter: 07 A1 20 gives
            // 500000.
            s << "Tempo, " << (e.param[0] << 16 | e.param[1] << 8 | e.param[2]);
        } else if (e.status == 0xFF && (e.data[0] == 0x03 || e.data[0] == 0x01)) {
            s << (e.data[0] == 3 ? "Title_t" : "Text_t") << ", \""
              << std::string(reinterpret_cast<const char*>(e.param), e.paramLength) << "\"";
        } else {
            // What is left is written as system exclusive data, with its length and then each byte
            // in decimal. Only status 0xF0 gets the plain name; other statuses arriving here are
            // written as packets, so an unexpected event makes the comparison fail instead of
            // being dropped.
            s << (e.status == 0xF0 ? "System_exclusive" : "System_exclusive_packet") << ", "
              << e.paramLength;
            for (uint32_t i = 0; i < e.paramLength; ++i) s << ", " << int(e.param[i]);
        }
    }
    return s.str();
}

// midicsv's listing of the file: its event rows, stably sorted by time (ties keep the track
// order), without the track column.
std::vector<std::string> midicsvMerged(const ScratchDir& dir, const std::string& file) {
    // The program takes a path, so the image is stored in the scratch directory before it is
    // listed.
    writeFile(dir / "listed.mid", file);
    std::istringstream rows(run("midicsv " + (dir / "listed.mid").string()));
    struct Row {
        long time;
        std::string text;
    };
    std::vector<Row> events;
    for (std::string line; std::getline(rows, line);) {
        std::istringstream fields(line);
        std::string track, time, type;
        std::getline(fields, track, ',');
        std::getline(fields, time, ',');
        std::getline(fields, type, ',');
        // midicsv writes a blank after each comma, which would otherwise stay in front of the type
        // and defeat the comparisons below.
        type.erase(0, type.find_first_not_of(' '));
        // These rows describe the file's structure and have no counterpart among the reader's
        // events. End_track stays, because the reader delivers it as an event.
        if (type == "Header" || type == "Start_track" || type == "End_of_file") continue;
        // Skips the comma and the blank after the track number, so the text starts with the time,
        // just as describe writes it.
        const size_t afterTrack = line.find(',') + 2;
        events.push_back({std::stol(time), line.substr(afterTrack)});
    }
    // The rows arrive track by track. A plain sort could swap rows of equal time; the stable one
    // keeps track 2's program change at tick 0 ahead of track 3's.
    std::stable_sort(events.begin(), events.end(),
                     [](const Row& a, const Row& b) { return a.time < b.time; });
    std::vector<std::string> out;
    for (const Row& r : events) out.push_back(r.text);
    return out;
}

// Reads an image through the reader under test and returns its events in the text form of
// describe. Along the way it checks what the text does not show: the delta of each event, the
// result that ends the reading and the total length.
std::vector<std::string> ourMerged(const std::string& file) {
    SmfState* s = nullptr;
    EXPECT_EQ(
        smfOpenImage(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size()), &s),
        kSmfOk);
    std::vector<std::string> out;
    // The expectation above does not stop the function, so a failed open must leave here before
    // the null state is used.
    if (!s) return out;
    SmfEvent e;
    uint32_t previous = 0;
    int r;
    while ((r = smfGetNextEvent(s, &e, kSmfNoLimit)) == kSmfOk) {
        // The delta counts from the previous event of the merged order, not of the same track.
        // Where tracks 2 and 3 both have events at tick 480, the first event of track 3 there must
        // have delta 0.
        EXPECT_EQ(e.delta, e.tick - previous);
        previous = e.tick;
        out.push_back(describe(e));
    }
    EXPECT_EQ(r, kSmfEndOfFile);
    // The length is the tick of the last event delivered: 300 for the one-track file and 1440 for
    // the other.
    EXPECT_EQ(s->lengthTicks, previous);
    smfCloseFile(s);
    return out;
}

TEST(SmfReader, ReadsFilesAsMidicsvListsThemMergedByTick) {
    ScratchDir dir;
    for (const char* csv : {kFormat0, kFormat1}) {
        const std::string file = csvToMidi(dir.path(), csv);
        const std::vector<std::string> expected = midicsvMerged(dir, file);
        // Without this, a listing that failed and came back empty could match a reader that
        // returned nothing. The smaller file has exactly 8 event rows.
        ASSERT_GE(expected.size(), 8u);
        EXPECT_EQ(ourMerged(file), expected) << csv;
    }
}

// Each entry holds the tick where a tempo starts, the milliseconds elapsed by then and the tempo
// itself. In the third file one tick is a quarter: tick 1 comes after 500 ms at the default tempo,
// then three ticks at 500 us add 1.5 ms, and 501.5 rounds up to 502.
TEST(SmfReader, BuildsTheTempoMapAsComputedByHand) {
    ScratchDir dir;
    struct Case {
        const char* csv;
        std::vector<TempoEntry> map;
    } cases[] = {
        // 960 ticks at 500000 us per 480-tick quarter: 1000 ms; then 480 at 250000: 250 ms.
        {kFormat1, {{0, 0, 500000}, {960, 1000, 250000}, {1440, 1250, 600000}}},
        // No tempo event: 120 beats per minute.
        {kFormat0, {{0, 0, 500000}}},
        // A first tempo after tick 0 gets the default before it; 0.5 ms rounds up.
        {"0, 0, Header, 0, 1, 1\n1, 0, Start_track\n1, 1, Tempo, 500\n1, 4, Tempo, 1000\n"
         "1, 4, End_track\n0, 0, End_of_file\n",
         {{0, 0, 500000}, {1, 500, 500}, {4, 502, 1000}}},
        {"0, 0, Header, 0, 1, 1\n1, 0, Start_track\n1, 0, Tempo, 500\n1, 1, Tempo, 1000\n"
         "1, 1, End_track\n0, 0, End_of_file\n",
         {{0, 0, 500}, {1, 1, 1000}}},
    };
    for (const Case& c : cases) {
        const std::string file = csvToMidi(dir.path(), c.csv);
        SmfState* s = nullptr;
        ASSERT_EQ(
            smfOpenImage(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size()), &s),
            kSmfOk);
        // The sizes must agree before the loop, which indexes both maps by the expected count.
        ASSERT_EQ(s->tempoMap.size(), c.map.size()) << c.csv;
        for (size_t i = 0; i < c.map.size(); ++i) {
            EXPECT_EQ(s->tempoMap[i].tick, c.map[i].tick) << c.csv << " entry " << i;
            EXPECT_EQ(s->tempoMap[i].ms, c.map[i].ms) << c.csv << " entry " << i;
            EXPECT_EQ(s->tempoMap[i].tempo, c.map[i].tempo) << c.csv << " entry " << i;
        }
        smfCloseFile(s);
    }
}

// A small valid file, broken one way per case.
std::string header(uint32_t length = 6, uint16_t division = 96, uint16_t tracks = 1) {
    std::string h = "MThd";
    // MIDI files store numbers with the highest byte first, so the shifts run from 24 down to 0.
    for (int i = 3; i >= 0; --i) h += char(length >> (8 * i));
    // The length is given because a string built from the bare literal would end at its first zero
    // byte. The two zeros select format 0.
    h += std::string("\0\0", 2);
    h += char(tracks >> 8);
    h += char(tracks);
    h += char(division >> 8);
    h += char(division);
    // The header is cut or padded with zeros to the length it claims. With length 5 the last byte
    // of the division is lost, leaving 13 bytes in all.
    h.resize(8 + length, '\0');
    return h;
}

// Wraps events in a track chunk. A negative claimed length means the true size; another value is
// written as it stands, so a claim of 9 for the 8 bytes of a note and an end runs one byte past
// the file.
std::string track(const std::string& events, int64_t claimed = -1) {
    const uint32_t n = claimed < 0 ? uint32_t(events.size()) : uint32_t(claimed);
    std::string t = "MTrk";
    for (int i = 3; i >= 0; --i) t += char(n >> (8 * i));
    return t + events;
}

// A delta of zero followed by the end-of-track meta event. The explicit length keeps the zero
// bytes, here and in the note below.
const std::string kEnd("\x00\xFF\x2F\x00", 4);
const std::string kNote("\x00\x90\x40\x40", 4);

TEST(SmfReader, RefusesBrokenFilesAndTheMediaServiceSaysSo) {
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"no MThd", "MTHd" + header().substr(4) + track(kNote + kEnd)},
        {"header length 5", header(5) + track(kNote + kEnd)},
        {"track past the end", header() + track(kNote + kEnd, 9)},
        {"a track missing", header(6, 96, 2) + track(kNote + kEnd)},
        {"no running status", header() + track(std::string("\x00\x40\x40", 3) + kEnd)},
        {"status F1", header() + track(std::string("\x00\xF1\x10", 3) + kEnd)},
        {"status FE", header() + track(std::string("\x00\xFE", 2) + kEnd)},
        {"tempo length 2", header() + track(std::string("\x00\xFF\x51\x02\x07\xA1", 6) + kEnd)},
        {"cut delta", header() + track(kNote + std::string("\x81\x80", 2))},
        {"no end of track", header() + track(kNote)},
        {"division 0", header(6, 0) + track(kNote + kEnd)},
        {"SMPTE without frames", header(6, 0xE700) + track(kNote + kEnd)},
        {"meta past the track", header() + track(std::string("\x00\xFF\x01\x7F\x41", 5))},
        {"shorter than a header", "MThd\0\0"},
    };
    // The player must exist before the loop, since each case also goes through the media service's
    // play call.
    ASSERT_EQ(midiPlayerCreate(nullptr), 0);
    for (const Case& c : cases) {
        SmfState* s = nullptr;
        EXPECT_NE(smfOpenImage(reinterpret_cast<const uint8_t*>(c.file.data()),
                               uint32_t(c.file.size()), &s),
                  kSmfOk)
            << c.what;
        // A refused file must leave the pointer null, so there is nothing to close in this loop.
        EXPECT_EQ(s, nullptr) << c.what;
        // The capture starts before the data is handed over and is read only after the play call,
        // so it holds the service's message for this case alone.
        StdoutCapture console;
        // The service takes the bytes without judging them and answers their count, even for a
        // broken file. The refusal comes only when play tries to open the sequence.
        ASSERT_EQ(MH_mdaSetData(1, reinterpret_cast<const uint8_t*>(c.file.data()),
                                int32_t(c.file.size())),
                  int32_t(c.file.size()));
        EXPECT_EQ(MH_mdaPlay(1, 0), -1) << c.what;
        EXPECT_NE(console.finish().find("MIDI Sequencer Can not open File! \n"), std::string::npos)
            << c.what;
    }
    // The same file, whole, opens.
    const std::string good = header() + track(kNote + kEnd);
    // This is the control for the table: it uses the same helpers with nothing broken, so the
    // refusals above come from each case's own change.
    SmfState* s = nullptr;
    EXPECT_EQ(
        smfOpenImage(reinterpret_cast<const uint8_t*>(good.data()), uint32_t(good.size()), &s),
        kSmfOk);
    smfCloseFile(s);
}

} // namespace
