// Sound through the Handemu program: a Jlet's tone clip and MIDI clip on the disk audio driver,
// the console of a start without the MA-3 library, and the vibrator's looped "./vibrate.wav".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/handset/run_handemu.h"
#include "tests/handset/scratch_dir.h"
#include "tests/handset/sound_support.h"

namespace {

using namespace sound_test;

TEST(SoundProgram, JletPlaysTonesThenMidiOnTheOneOutput) {
    ScratchDir dir;
    const ProcessRun run = runHandemu(
        dir.path(), {"-classpath", SOUND_JLET_JAR, "org.kwis.msp.lcdui.Main", "SoundJlet"},
        {{"SDL_AUDIODRIVER", "disk"},
         {"SDL_DISKAUDIOFILE", (dir / "sound.raw").string()},
         {"HANDEMU_SOUNDFONT", kTestSoundFont}});
    ASSERT_EQ(run.status, 0) << run.out;
    for (const char* line :
         {"Can not load the MA3 DLL !\n", "tones true\n", "BeepControlLen == BeepOff\n",
          "tones ended\n", "midi true\n", "seqMIDICallback: pSeq->uState = 1\n"}) {
        EXPECT_EQ(occurrences(run.out, line), 1) << line << run.out;
    }
    const std::vector<int16_t> left = leftChannel(readFile(dir / "sound.raw"));
    const std::vector<Sound> found = sounds(left, 100, 100);
    ASSERT_GE(found.size(), 3u);
    EXPECT_NEAR(found[0].hz, 440, 2);
    EXPECT_NEAR(framesToMs(double(found[0].frames)), 200, 0.1);
    EXPECT_NEAR(found[1].hz, 880, 2);
    EXPECT_NEAR(framesToMs(double(found[1].frames)), 200, 0.1);
    // Then the note, E4 on the piano: half a second and its ring.
    const size_t tonesEnd = found[1].start + found[1].frames;
    const std::vector<int16_t> rest(left.begin() + long(tonesEnd), left.end());
    const std::vector<Sound> note = sounds(rest, 100, kAudioRate / 20);
    std::string seen;
    for (const Sound& s : note)
        seen += std::to_string(s.start) + "+" + std::to_string(s.frames) + " ";
    ASSERT_EQ(note.size(), 1u) << seen;
    EXPECT_GE(framesToMs(double(note[0].frames)), 450) << seen;
}

// The vibrator asked twice for 300 ms: the wave (40 ms, so looped) sounds once for the timer's
// 300 ms, then silence to the end; without the file nothing sounds and nothing
// is printed about it.
TEST(SoundProgram, VibratorLoopsItsWaveForTheTimeAskedOnce) {
    for (const bool withFile : {true, false}) {
        SCOPED_TRACE(withFile);
        ScratchDir dir;
        if (withFile) writeFile(dir / "vibrate.wav", squareWav(kAudioRate, 1000, 40));
        const ProcessRun run = runHandemu(
            dir.path(), {"-classpath", SOUND_JLET_JAR, "org.kwis.msp.lcdui.Main", "VibrateJlet"},
            {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", (dir / "sound.raw").string()}});
        ASSERT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(occurrences(run.out, "vibrating\ndone\n"), 1) << run.out;
        EXPECT_EQ(run.out.find("wav"), std::string::npos) << run.out;
        const std::vector<int16_t> left = leftChannel(readFile(dir / "sound.raw"));
        const std::vector<Sound> found = sounds(left, 100, 100);
        if (!withFile) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        EXPECT_NEAR(found[0].hz, 1000, 5);
        // The output mixes whole buffers of 1024 frames: each end is late by less than one,
        // the stop also by the VM timer's own lateness under load.
        const double ms = framesToMs(double(found[0].frames)), buffer = framesToMs(1024);
        EXPECT_GE(ms, 300 - buffer);
        EXPECT_LE(ms, 300 + 2 * buffer);
        // Most of the second the program ran on is silence after it.
        EXPECT_GT(framesToMs(double(left.size() - found[0].start - found[0].frames)), 500);
    }
}

} // namespace
