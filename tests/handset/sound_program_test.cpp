// Sound through the Handemu program: a Jlet's tone clip and MIDI clip on the disk audio driver,
// and the console of a start without the MA-3 library.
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
    const std::string bytes = readFile(dir / "sound.raw");
    std::vector<int16_t> left(bytes.size() / 4);
    for (size_t i = 0; i < left.size(); ++i) std::memcpy(&left[i], bytes.data() + 4 * i, 2);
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

} // namespace
