// The one audio output: the dummy driver where no device opens, and a looped wave beside a
// tone, measured in the disk driver's file.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "port/audio/audio_output.h"
#include "tests/handset/scratch_dir.h"
#include "tests/handset/sound_support.h"

namespace {

using namespace sound_test;
using namespace std::chrono_literals;

void waitFrames(int64_t frames) {
    const int64_t from = audioFramesMixed();
    while (audioFramesMixed() < from + frames) std::this_thread::sleep_for(1ms);
}

TEST(AudioOutput, FallsBackToTheDummyDriver) {
    audioClose();
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    ASSERT_TRUE(audioOpen());
    EXPECT_STREQ(audioDriver(), "dummy");
    // Its clock runs all the same: a tone ends.
    EXPECT_TRUE(audioToneWait(audioToneStart(440, 50)));
    audioClose();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(AudioOutput, LoopsAWaveBesideATone) {
    ScratchDir dir;
    writeFile(dir / "wave.wav", squareWav(22050, 1000, 100));
    EXPECT_FALSE(audioWaveLoop((dir / "missing.wav").c_str()));
    DiskAudio disk(dir / "out.raw");
    ASSERT_TRUE(audioWaveLoop((dir / "wave.wav").c_str()));
    EXPECT_TRUE(audioWavePlaying());
    const int64_t started = audioFramesMixed();
    waitFrames(kAudioRate * 35 / 100); // three and a half times the wave
    // A tone on top: the two add up while both sound.
    EXPECT_TRUE(audioToneWait(audioToneStart(300, 100)));
    waitFrames(kAudioRate / 10);
    const int64_t stopped = audioFramesMixed();
    audioWaveStop();
    EXPECT_FALSE(audioWavePlaying());
    waitFrames(kAudioRate / 4);
    const std::vector<int16_t> left = disk.left();
    const std::vector<Sound> found = sounds(left, 100, 100);
    ASSERT_EQ(found.size(), 1u);
    // From the buffer after the call on, and until the buffer after the stop.
    EXPECT_LE(int64_t(found[0].start), started + 1024);
    EXPECT_LE(int64_t(found[0].start + found[0].frames), stopped + 1024);
    EXPECT_GE(int64_t(found[0].start + found[0].frames), stopped - 1024);
    // The wave's own pitch before the tone (converted from 22050 Hz).
    const std::vector<int16_t> head(left.begin() + long(found[0].start),
                                    left.begin() + long(found[0].start) + kAudioRate / 4);
    EXPECT_NEAR(sounds(head, 100, 100)[0].hz, 1000, 10);
    int loudest = 0;
    for (int16_t v : left) loudest = std::max(loudest, std::abs(int(v)));
    EXPECT_GT(loudest, 8000 + 3000); // wave and tone at once
}

} // namespace
