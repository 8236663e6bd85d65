// The MIDI sequencer over a recording stream (what it sends, in what order, with which
// deltas, and how a sequence ends) and over the real stream on the disk audio driver (where
// the notes sound, how a stop silences, the volume).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "handset/services/sound/midi_sequencer.h"
#include "handset/services/sound/smf.h"
#include "handset/services/sound/sound.h"
#include "tests/handset/scratch_dir.h"
#include "tests/handset/sound_support.h"

namespace {

using namespace sound_test;
using namespace std::chrono_literals;

// A stream that plays every buffer at once on a thread of its own and keeps what it got.
struct Recorder {
    // One decoded stream event; bytes stays empty for a short message.
    struct Event {
        uint32_t delta;
        uint32_t word;
        std::string bytes; // a long message's
    };
    // Guards the fields below between the driver functions and the worker; it is released while
    // done runs.
    std::mutex mutex;
    std::condition_variable changed;
    HostMidiDone done = nullptr;
    bool open = false, playing = false;
    // Buffers in queued wait to be played; those in returning were taken back by a stop and go to
    // done without being recorded.
    std::deque<HostMidiBuffer*> queued, returning;
    std::vector<Event> events;
    std::vector<uint32_t> bufferBytes; // what each played buffer held
    std::thread worker;

    // Takes one buffer per round, decodes it if it was played, marks it done and reports it. No
    // time is spent on the deltas, so a sequence of any length ends almost at once. The loop has
    // no exit; the thread lasts as long as the process.
    void run() {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            // Stopped buffers go back even while nothing plays; queued ones wait for rRestart.
            changed.wait(lock, [&] { return !returning.empty() || (playing && !queued.empty()); });
            HostMidiBuffer* b;
            if (!returning.empty()) {
                b = returning.front();
                returning.pop_front();
            } else {
                b = queued.front();
                queued.pop_front();
                bufferBytes.push_back(b->bytesRecorded);
                // An event starts with 12 bytes: the delta at 0, four bytes skipped here, and the
                // event word at 8. The condition ends the loop when less than a whole header is
                // left.
                for (uint32_t at = 0; at + 12 <= b->bytesRecorded;) {
                    Event e;
                    std::memcpy(&e.delta, b->data + at, 4);
                    std::memcpy(&e.word, b->data + at + 8, 4);
                    at += 12;
                    // The top bit marks a long message, whose length is in the low 24 bits. Its
                    // data is padded to a multiple of four: 5 bytes advance the position by 8.
                    if (e.word & 0x80000000u) {
                        const uint32_t n = e.word & 0xFFFFFF;
                        e.bytes.assign(reinterpret_cast<char*>(b->data + at), n);
                        at += (n + 3) & ~3u;
                    }
                    events.push_back(e);
                }
            }
            // The flags change before the callback, so that it already finds the buffer done and
            // no longer queued.
            b->flags = (b->flags & ~kMidiBufferQueued) | kMidiBufferDone;
            // The mutex is not recursive: a callback that queues a buffer again through rOut would
            // deadlock if the lock were still held.
            lock.unlock();
            done(b, nullptr);
            lock.lock();
        }
    }
};
// Made by the first record() and kept for the life of the process, since the detached worker goes
// on using it.
Recorder* recorder;

// Opens in the paused state, so buffers queued before rRestart are held back. The handle is an
// arbitrary number that the other functions ignore.
int rOpen(uint32_t* handle, HostMidiDone done, void*) {
    std::lock_guard<std::mutex> lock(recorder->mutex);
    recorder->done = done;
    recorder->open = true;
    recorder->playing = false;
    *handle = 7;
    return kMidiOk;
}
int rHandleOnly(uint32_t) {
    return kMidiOk;
}
int rDivision(uint32_t, uint32_t) {
    return kMidiOk;
}
int rBuffer(uint32_t, HostMidiBuffer*) {
    return kMidiOk;
}
// Marks the buffer as queued under the lock, so the worker cannot finish it before the flag is
// set.
int rOut(uint32_t, HostMidiBuffer* b) {
    std::lock_guard<std::mutex> lock(recorder->mutex);
    b->flags |= kMidiBufferQueued;
    recorder->queued.push_back(b);
    recorder->changed.notify_all();
    return kMidiOk;
}
int rRestart(uint32_t) {
    std::lock_guard<std::mutex> lock(recorder->mutex);
    recorder->playing = true;
    recorder->changed.notify_all();
    return kMidiOk;
}
// Moves unplayed buffers to returning in their order. The worker, not this call, runs done for
// them, so the caller never gets the callback from inside its own stop.
int rStop(uint32_t) {
    std::lock_guard<std::mutex> lock(recorder->mutex);
    recorder->playing = false;
    for (HostMidiBuffer* b : recorder->queued) recorder->returning.push_back(b);
    recorder->queued.clear();
    recorder->changed.notify_all();
    return kMidiOk;
}
int rClose(uint32_t) {
    std::lock_guard<std::mutex> lock(recorder->mutex);
    recorder->open = false;
    return kMidiOk;
}
// Reports all bits set, whatever was passed to rSetVolume.
int rGetVolume(uint32_t, uint32_t* v) {
    *v = 0xFFFFFFFF;
    return kMidiOk;
}
int rSetVolume(uint32_t, uint32_t) {
    return kMidiOk;
}
// The entries are matched by position. rBuffer and rStop fill two slots each, as the recorder
// needs no difference between those calls.
const MidiStreamDriver kRecording{rOpen,       rDivision, rBuffer, rBuffer, rOut,       rRestart,
                                  rHandleOnly, rStop,     rStop,   rClose,  rGetVolume, rSetVolume};

// Counts ends over the whole program and is not reset between tests, so a test compares it with a
// value read earlier. It is atomic because the end may be reported from another thread.
std::atomic<int> sequenceEnds{0};

// Gives the tests a created player that is stopped before and after them, with playback going to
// the recorder after record() and to the default driver otherwise.
class SequencerTest : public ::testing::Test {
protected:
    void SetUp() override {
        prepareSound();
        ASSERT_EQ(midiPlayerCreate([] { sequenceEnds++; }), 0);
        // Clears a playing state that an earlier test may have left.
        MH_mdaStop(1);
    }
    void TearDown() override {
        // The stop comes first, so that it reaches the driver that played, before that driver is
        // replaced.
        MH_mdaStop(1);
        midiSequencerSetDriver(nullptr);
    }
    void record() {
        if (!recorder) {
            recorder = new Recorder;
            recorder->worker = std::thread([] { recorder->run(); });
            recorder->worker.detach();
        }
        // The recorder is shared by the tests, so the events of an earlier one are dropped before
        // the driver is switched.
        std::lock_guard<std::mutex> lock(recorder->mutex);
        recorder->events.clear();
        recorder->bufferBytes.clear();
        midiSequencerSetDriver(&kRecording);
    }
    // Plays the file and waits until the sequence has ended.
    void playToEnd(const std::string& file) {
        // The playing flag outlives the end of a sequence until a stop.
        MH_mdaStop(1);
        // Read before the play starts: the recorder can finish so fast that a later reading would
        // already include this end.
        const int ends = sequenceEnds;
        ASSERT_EQ(
            MH_mdaSetData(1, reinterpret_cast<const uint8_t*>(file.data()), int32_t(file.size())),
            int32_t(file.size()));
        ASSERT_EQ(MH_mdaPlay(1, 0), 0);
        // Bounds the wait, so a sequence that never ends fails the assertion below instead of
        // hanging the program.
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (sequenceEnds == ends && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
        }
        // Exactly one more end: a second report that has already arrived fails here too.
        ASSERT_EQ(sequenceEnds, ends + 1);
        EXPECT_EQ(midiSequencerState(), kSeqOpened);
    }
    ScratchDir dir;
};

// Packs the status into the lowest byte and the data bytes above it: 0x92, 60, 100 gives 0x643C92.
uint32_t shortWord(int status, int d1, int d2 = 0) {
    return uint32_t(status | d1 << 8 | d2 << 16);
}

TEST_F(SequencerTest, SendsEventsInOrderWithTheirTicksAndEndsOnce) {
    record();
    const std::string file = csvToMidi(dir.path(), "0, 0, Header, 1, 2, 96\n"
                                                   "1, 0, Start_track\n1, 0, Tempo, 400000\n"
                                                   "1, 96, End_track\n"
                                                   "2, 0, Start_track\n"
                                                   "2, 0, Control_c, 2, 7, 90\n"
                                                   "2, 0, Program_c, 2, 40\n"
                                                   "2, 240, Note_on_c, 2, 60, 100\n"
                                                   "2, 300, Text_t, \"between\"\n"
                                                   "2, 360, Note_off_c, 2, 60, 0\n"
                                                   "2, 400, Marker_t, \"last\"\n"
                                                   "2, 480, Note_on_c, 2, 62, 100\n"
                                                   "2, 480, Note_off_c, 2, 62, 0\n"
                                                   "2, 480, End_track\n0, 0, End_of_file\n");
    // Capture starts before the play, so that the line printed at the end of the sequence is
    // caught.
    StdoutCapture console;
    playToEnd(file);
    const std::string text = console.finish();
    EXPECT_EQ(occurrences(text, "seqMIDICallback: pSeq->uState = 1\n"), 1);
    std::vector<std::pair<uint32_t, uint32_t>> got; // absolute tick, event word
    uint32_t tick = 0;
    // Adds up the deltas, so the check does not depend on how the time was split: 240 and then 120
    // put the note off at 360. Anything sent for the text or the marker would show as an extra
    // entry.
    for (const Recorder::Event& e : recorder->events) {
        tick += e.delta;
        got.push_back({tick, e.word});
    }
    const std::vector<std::pair<uint32_t, uint32_t>> expected = {
        {0, 0x01000000u | 400000},   // the tempo
        {0, shortWord(0xB2, 7, 90)}, // the controller and the program at delta 0,
        {0, shortWord(0xC2, 40)},    // before the first note
        {240, shortWord(0x92, 60, 100)},
        {360, shortWord(0x82, 60)},      // the text between moves nothing
        {480, shortWord(0x92, 62, 100)}, // nor the marker; the last tick is played too
        {480, shortWord(0x82, 62)},
    };
    EXPECT_EQ(got, expected);
}

// The message is far too long to share one buffer of 4096 bytes with its neighbours in a simple
// way, so its pieces are collected from the long events and joined.
TEST_F(SequencerTest, SendsALongSystemExclusiveWholeOverSeveralBuffers) {
    record();
    std::ostringstream csv;
    csv << "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n1, 10, System_exclusive, 3000";
    std::string payload;
    for (int i = 0; i < 2999; ++i) {
        // The remainder stays below 0x80, so no payload byte looks like a MIDI status.
        payload += char(i % 127);
        csv << ", " << i % 127;
    }
    payload += char(0xF7);
    csv << ", 247\n1, 20, Note_on_c, 0, 60, 1\n1, 30, End_track\n0, 0, End_of_file\n";
    playToEnd(csvToMidi(dir.path(), csv.str()));
    std::string whole;
    int pieces = 0;
    uint32_t firstDelta = 0, laterDeltas = 0;
    for (const Recorder::Event& e : recorder->events) {
        if (!(e.word & 0x80000000u)) continue;
        (pieces++ == 0 ? firstDelta : laterDeltas) += e.delta;
        whole += e.bytes;
    }
    // The CSV leaves out the leading 0xF0, but the stream must carry it: 3001 bytes in all.
    EXPECT_EQ(whole, "\xF0" + payload);
    EXPECT_GE(pieces, 3);
    EXPECT_EQ(firstDelta, 10u);
    // Only the first piece carries the wait of 10 ticks; a delta on a later one would delay the
    // rest of the message and the note.
    EXPECT_EQ(laterDeltas, 0u);
    for (uint32_t bytes : recorder->bufferBytes) EXPECT_LE(bytes, 4096u);
    ASSERT_FALSE(recorder->events.empty());
    EXPECT_EQ(recorder->events.back().word, shortWord(0x90, 60, 1));
    // The note at tick 20 follows the message at tick 10, so its delta is 10.
    EXPECT_EQ(recorder->events.back().delta, 10u);
}

// Frames of the disk file where each sound starts, relative to the first.
std::vector<double> onsetsMs(const std::vector<int16_t>& left) {
    // Starts at 1 and grows to the loudest sample; the threshold below is an eighth of it, so it
    // follows the level of the recording.
    int peak = 1;
    for (int16_t v : left) peak = std::max(peak, std::abs(int(v)));
    std::vector<double> out;
    const std::vector<Sound> found = sounds(left, peak / 8, kAudioRate / 10);
    // found[0] is read inside the loop only, so silence gives an empty list.
    for (const Sound& s : found) out.push_back(framesToMs(double(s.start - found[0].start)));
    return out;
}

// Plays notes through the real stream and compares their onsets in the disk file with the times
// the SMF reader computes. With the tempo changes, ticks 0, 96, 192, 288 and 384 fall at 0, 1000,
// 1300, 1600 and 2350 ms.
TEST_F(SequencerTest, NotesSoundAtTheirTempoMapTimes) {
    // Claves, 200 ms apart or more, at ticks whose times the tempo map gives.
    struct Case {
        const char* what;
        std::string csv; // the header and a tempo track
        std::vector<int> ticks;
    } cases[] = {
        {"120 bpm by default",
         "0, 0, Header, 1, 2, 480\n1, 0, Start_track\n1, 0, End_track\n",
         {0, 480, 1200}},
        {"tempo changes",
         "0, 0, Header, 1, 2, 96\n1, 0, Start_track\n1, 0, Tempo, 1000000\n"
         "1, 96, Tempo, 300000\n1, 288, Tempo, 750000\n1, 288, End_track\n",
         {0, 96, 192, 288, 384}},
        {"SMPTE, 25 frames of 40 ticks", // 0xE728: -25 << 8 | 40
         "0, 0, Header, 1, 2, 59176\n1, 0, Start_track\n1, 0, End_track\n",
         {0, 250, 700, 1000}},
    };
    for (Case& c : cases) {
        std::ostringstream csv;
        csv << c.csv << "2, 0, Start_track\n";
        for (int t : c.ticks) csv << "2, " << t << ", Note_on_c, 9, 75, 127\n";
        // The track ends 10 ticks after the last note, so that note is not at the very end of the
        // sequence.
        csv << "2, " << c.ticks.back() + 10 << ", End_track\n0, 0, End_of_file\n";
        const std::string file = csvToMidi(dir.path(), csv.str());
        SmfState* s = nullptr;
        // Opened apart from the player, just to turn ticks into expected times.
        ASSERT_EQ(
            smfOpenImage(reinterpret_cast<const uint8_t*>(file.data()), uint32_t(file.size()), &s),
            kSmfOk)
            << c.what;
        // Made anew for each case, so the onsets are those of one sequence.
        DiskAudio disk(dir / "midi.raw");
        playToEnd(file);
        // The last note's ring dies away before the file is read.
        const int64_t end = audioFramesMixed();
        while (audioFramesMixed() < end + kAudioRate / 2) std::this_thread::sleep_for(5ms);
        const std::vector<double> got = onsetsMs(disk.left());
        // Must hold before the loop, which indexes ticks by the number of onsets found.
        ASSERT_EQ(got.size(), c.ticks.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            // Onsets are relative to the first note, which lies at tick 0 in each case. In the
            // SMPTE case 25 x 40 ticks make a second, so tick 250 is due at 250 ms.
            const double want = smfTicksToMs(s, uint32_t(c.ticks[i])) - smfTicksToMs(s, 0);
            // Allows a deviation of 1024 frames either way.
            EXPECT_NEAR(got[i], want, framesToMs(1024)) << c.what << " note " << i;
        }
        smfCloseFile(s);
    }
}

// One held note of 480 ticks at 96 per quarter, with no tempo event, so the default tempo applies.
const char* kLongNote = "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n"
                        "1, 0, Program_c, 0, 80\n1, 0, Note_on_c, 0, 69, 120\n"
                        "1, 480, Note_off_c, 0, 69, 0\n1, 480, End_track\n0, 0, End_of_file\n";

TEST_F(SequencerTest, StopsBeforeDuringAndAfterAPlayAndPlaysAgain) {
    const std::string file = csvToMidi(dir.path(), kLongNote);
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    DiskAudio disk(dir / "stop.raw");
    EXPECT_EQ(MH_mdaStop(1), 0); // before any play
    ASSERT_EQ(MH_mdaSetData(1, bytes, int32_t(file.size())), int32_t(file.size()));
    ASSERT_EQ(MH_mdaPlay(1, 0), 0);
    // New data is refused while the sequence plays; the same call succeeds after the stop below.
    EXPECT_EQ(MH_mdaSetData(1, bytes, int32_t(file.size())), -8);
    // Volume while it plays: 50 x 655 of 65535 reads 49; 150 is taken as 100.
    EXPECT_EQ(MH_mdaSetVolume(1, 50), 0);
    EXPECT_EQ(MH_mdaGetVolume(1), 49);
    EXPECT_EQ(MH_mdaSetVolume(1, 150), 0);
    // 100 x 655 = 65500 falls short of 65535, so full volume reads 99.
    EXPECT_EQ(MH_mdaGetVolume(1), 99);
    EXPECT_EQ(MH_mdaSetVolume(1, 100), 0);
    EXPECT_EQ(MH_mdaGetVolume(1), 99);
    // During: a third of a second into the note.
    const int64_t from = audioFramesMixed();
    while (audioFramesMixed() < from + kAudioRate / 3) std::this_thread::sleep_for(2ms);
    // Taken just before the stop, as the point where the note must break off in the file.
    const int64_t stoppedAt = audioFramesMixed();
    EXPECT_EQ(MH_mdaStop(1), 0);
    EXPECT_EQ(midiSequencerState(), kSeqOpened);
    // After a stop the volume reads 0, not the 99 from before.
    EXPECT_EQ(MH_mdaGetVolume(1), 0);
    EXPECT_EQ(MH_mdaSetData(1, bytes, int32_t(file.size())), int32_t(file.size()));
    // A quarter of a second of output separates the stopped note from the next play.
    const int64_t quiet = audioFramesMixed();
    while (audioFramesMixed() < quiet + kAudioRate / 4) std::this_thread::sleep_for(2ms);
    // Again, to the end, then a stop after it; and once more.
    playToEnd(file);
    EXPECT_EQ(MH_mdaStop(1), 0);
    // A whole second lets the tail of the finished note fade, so that the next play counts as a
    // sound of its own.
    const int64_t ended = audioFramesMixed();
    while (audioFramesMixed() < ended + kAudioRate) std::this_thread::sleep_for(2ms);
    playToEnd(file);
    // The last note's ring dies away here, not in the output of the next test.
    const int64_t last = audioFramesMixed();
    while (audioFramesMixed() < last + kAudioRate / 2) std::this_thread::sleep_for(2ms);
    const std::vector<int16_t> left = disk.left();
    const std::vector<Sound> found = sounds(left, 30, kAudioRate / 10);
    // Lists start+length of each sound for the failure message.
    std::string seen;
    for (const Sound& f : found) {
        seen += std::to_string(f.start) + "+" + std::to_string(f.frames) + " ";
    }
    // One cut note and two full ones; the count is asserted before they are indexed.
    ASSERT_EQ(found.size(), 3u) << seen;
    // The stopped note is silent from the buffer after the stop on.
    EXPECT_LE(int64_t(found[0].start + found[0].frames), stoppedAt + 1024);
    // The lower bound shows that the stop ended the note, which had not died away earlier.
    EXPECT_GT(int64_t(found[0].start + found[0].frames), stoppedAt - 1024);
    // The later plays sound the whole five quarters (2.5 s at 120 bpm), tails aside.
    EXPECT_GE(framesToMs(double(found[1].frames)), 2450);
    EXPECT_GE(framesToMs(double(found[2].frames)), 2450);
}

} // namespace
