// Tone sequences on the disk audio driver: frequencies and lengths measured in the file, the
// end line and the one end event, the codes that sound nothing, the 128-pair cut, a stop in
// the middle of a tone, and a beep thread that costs nothing while idle.
#include <gtest/gtest.h>

#include <time.h>

#include <array>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "handset/services/service_hooks.h"
#include "handset/services/sound/sound.h"
#include "tests/handset/scratch_dir.h"
#include "tests/handset/sound_support.h"

namespace {

using namespace sound_test;
using namespace std::chrono_literals;

std::mutex postsMutex;
std::vector<std::array<int32_t, 4>> posts; // code and the record's three words

int recordPost(int32_t code, intptr_t arg) {
    const auto* w = reinterpret_cast<const int32_t*>(arg);
    std::lock_guard<std::mutex> lock(postsMutex);
    posts.push_back({code, w[0], w[1], w[2]});
    return 1;
}

size_t postCount() {
    std::lock_guard<std::mutex> lock(postsMutex);
    return posts.size();
}

class ToneTest : public ::testing::Test {
protected:
    void SetUp() override {
        prepareSound();
        serviceHooks.postHandsetEvent = recordPost;
        std::lock_guard<std::mutex> lock(postsMutex);
        posts.clear();
    }
    void TearDown() override {
        MH_mdaStop(0);
        serviceHooks.postHandsetEvent = nullptr;
    }
    // Puts the sequence and waits for its end and its event.
    void play(const std::vector<int32_t>& codes, const std::vector<int32_t>& durations) {
        const uint32_t ended = mdaToneSequencesEnded();
        const size_t before = postCount();
        EXPECT_EQ(MH_mdaPutToneData(codes.data(), durations.data(), int32_t(codes.size())),
                  int32_t(codes.size()));
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while ((mdaToneSequencesEnded() == ended || postCount() == before) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
        ASSERT_EQ(mdaToneSequencesEnded(), ended + 1);
        ASSERT_EQ(postCount(), before + 1);
    }
    ScratchDir dir;
};

TEST_F(ToneTest, SequencePlaysEachToneForItsLengthThenReportsTheEndOnce) {
    DiskAudio disk(dir / "tones.raw");
    StdoutCapture console;
    play({16, 28}, {500, 500});
    // The notifier posts once: nothing more comes while the thread idles.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(occurrences(console.finish(), "BeepControlLen == BeepOff\n"), 1);
    {
        std::lock_guard<std::mutex> lock(postsMutex);
        ASSERT_EQ(posts.size(), 1u);
        EXPECT_EQ(posts[0], (std::array<int32_t, 4>{11, 1, 0, 0}));
    }
    const std::vector<Sound> found = sounds(disk.left(), 100, 100);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_NEAR(found[0].hz, 440, 2);
    EXPECT_NEAR(found[1].hz, 880, 2);
    for (const Sound& s : found) EXPECT_NEAR(framesToMs(double(s.frames)), 500, 0.1);
    // The second follows within a buffer.
    EXPECT_LT(found[1].start - (found[0].start + found[0].frames), 1024u);
}

TEST_F(ToneTest, CodesAndLengthsThatSoundNothingOrLowAndTheCutAt128) {
    DiskAudio disk(dir / "codes.raw");
    // 60 sounds nothing and takes no time; 5 sounds 200 Hz; a negative length is none.
    play({60, 5, 16, 28}, {300, 200, -40, 100});
    // No pair: the end comes at once.
    play({}, {});
    // 200 pairs: the first 128 play; codes past 52 are rests of no length.
    std::vector<int32_t> codes(200, 99), durations(200, 100);
    codes[127] = 16;
    codes[128] = 28;
    codes[199] = 28;
    const uint32_t ended = mdaToneSequencesEnded();
    EXPECT_EQ(MH_mdaPutToneData(codes.data(), durations.data(), 200), 128);
    while (mdaToneSequencesEnded() == ended) std::this_thread::sleep_for(1ms);
    const std::vector<Sound> found = sounds(disk.left(), 100, 100);
    ASSERT_EQ(found.size(), 3u);
    EXPECT_NEAR(found[0].hz, 200, 1);
    EXPECT_NEAR(framesToMs(double(found[0].frames)), 200, 0.1);
    EXPECT_NEAR(found[1].hz, 880, 2);
    EXPECT_NEAR(framesToMs(double(found[1].frames)), 100, 0.1);
    EXPECT_NEAR(found[2].hz, 440, 2); // pair 128; 129 and after are cut
    EXPECT_NEAR(framesToMs(double(found[2].frames)), 100, 0.1);
}

TEST_F(ToneTest, StopInTheMiddleOfAToneSilencesItAndCancelsTheRest) {
    DiskAudio disk(dir / "stop.raw");
    const uint32_t ended = mdaToneSequencesEnded();
    const int32_t codes[] = {20, 30}, durations[] = {3000, 3000};
    ASSERT_EQ(MH_mdaPutToneData(codes, durations, 2), 2);
    const int64_t from = audioFramesMixed();
    while (audioFramesMixed() < from + kAudioRate / 2) std::this_thread::sleep_for(1ms);
    const int64_t stoppedAt = audioFramesMixed();
    EXPECT_EQ(MH_mdaStop(0), 0);
    const int64_t after = audioFramesMixed();
    while (audioFramesMixed() < after + kAudioRate / 2) std::this_thread::sleep_for(1ms);
    const std::vector<Sound> found = sounds(disk.left(), 100, 100);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_NEAR(found[0].hz, 554, 2);
    EXPECT_LE(int64_t(found[0].start + found[0].frames), stoppedAt + 1024);
    EXPECT_EQ(mdaToneSequencesEnded(), ended); // a stopped sequence has no end
    EXPECT_EQ(postCount(), 0u);
}

TEST_F(ToneTest, IdleBeepThreadUsesNoProcessorTime) {
    play({16}, {10});
    int clock = 0;
    ASSERT_TRUE(mdaBeepThreadCpuClock(&clock));
    auto cpu = [&] {
        timespec t{};
        clock_gettime(clockid_t(clock), &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const double before = cpu();
    std::this_thread::sleep_for(1s);
    EXPECT_LT(cpu() - before, 10.0);
}

} // namespace
