// The shell's sound steps: the end of a MIDI sequence reaches MH_mdaSequenceDone through the
// window thread's event loop, once.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <thread>

#include "handset/services/sound/midi_sequencer.h"
#include "handset/services/sound/sound.h"
#include "handset/shell.h"
#include "tests/handset/scratch_dir.h"
#include "tests/handset/sound_support.h"

namespace {

using namespace sound_test;
using namespace std::chrono_literals;

TEST(ShellSound, SequenceEndIsHandledOnTheWindowThreadOnce) {
    prepareSound();
    int argc = 1;
    char name[] = "shell_sound_test";
    char* argv[] = {name, nullptr};
    // Qt keeps references to argc and argv, so both are declared before the application object and
    // outlive it.
    QCoreApplication app(argc, argv);
    shellCreateMidiSequencer();
    ScratchDir dir;
    const std::string file = csvToMidi(dir.path(), "0, 0, Header, 0, 1, 96\n1, 0, Start_track\n"
                                                   "1, 0, Note_on_c, 0, 60, 90\n"
                                                   "1, 10, Note_off_c, 0, 60, 0\n1, 10, End_track\n"
                                                   "0, 0, End_of_file\n");
    MH_mdaStop(1);
    ASSERT_EQ(MH_mdaSetData(1, reinterpret_cast<const uint8_t*>(file.data()), int32_t(file.size())),
              int32_t(file.size()));
    // The baseline is read after the stop and the load, so anything those calls may have counted
    // stays out of the comparison.
    const uint32_t before = mdaSequenceDoneCount();
    ASSERT_EQ(MH_mdaPlay(1, 0), 0);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // This loop only sleeps and never processes events, so the state must return to kSeqOpened
    // without the event loop's help. The note lasts 10 ticks of 96 per quarter, about 52 ms at the
    // default tempo, far below the ten seconds allowed.
    while (midiSequencerState() != kSeqOpened && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(midiSequencerState(), kSeqOpened);
    // The end waits for the window thread's loop.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(mdaSequenceDoneCount(), before);
    deadline = std::chrono::steady_clock::now() + 10s;
    while (mdaSequenceDoneCount() == before && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(1ms);
    }
    // The loop above leaves at the first increase, so these extra passes give a second
    // notification the chance to show up.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(mdaSequenceDoneCount(), before + 1);
    MH_mdaStop(1);
}

} // namespace
