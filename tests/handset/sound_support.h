// What the sound tests share: MIDI files made by csvmidi, the console captured, the disk audio
// driver's file read back and measured.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "handset/services/console.h"
#include "port/audio/audio_output.h"
#include "port/audio/midi_stream.h"
#include "tests/stdout_capture.h"

namespace sound_test {

inline std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// The standard output of a shell command.
inline std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// A 16-bit mono WAV of `ms` of a square wave of hz at rate.
inline std::string squareWav(int rate, int hz, int ms) {
    const int frames = rate * ms / 1000;
    std::string data;
    for (int i = 0; i < frames; ++i) {
        const int16_t v = (i * 2 * hz / rate) % 2 ? -8000 : 8000;
        data.append(reinterpret_cast<const char*>(&v), 2);
    }
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char*>(&v), 2); };
    return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVEfmt " + u32(16) + u16(1) + u16(1) +
           u32(uint32_t(rate)) + u32(uint32_t(rate * 2)) + u16(2) + u16(16) + "data" +
           u32(uint32_t(data.size())) + data;
}

// A MIDI file made by csvmidi from the CSV text.
inline std::string csvToMidi(const std::filesystem::path& dir, const std::string& csv) {
    writeFile(dir / "in.csv", csv);
    const std::string mid = (dir / "out.mid").string();
    const int rc = std::system(("csvmidi " + (dir / "in.csv").string() + " " + mid).c_str());
    EXPECT_EQ(rc, 0) << csv;
    return readFile(mid);
}

inline int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

// The left channel of the disk driver's 16-bit stereo bytes.
inline std::vector<int16_t> leftChannel(const std::string& bytes) {
    std::vector<int16_t> samples(bytes.size() / 4);
    for (size_t i = 0; i < samples.size(); ++i) std::memcpy(&samples[i], bytes.data() + 4 * i, 2);
    return samples;
}

// The audio output on the disk driver, writing into the file; closing it completes the file.
class DiskAudio {
public:
    explicit DiskAudio(const std::filesystem::path& file) : file_(file) {
        audioClose();
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        EXPECT_TRUE(audioOpen());
        EXPECT_STREQ(audioDriver(), "disk");
    }
    ~DiskAudio() {
        audioClose();
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    // The left channel of everything written, once the output is closed.
    std::vector<int16_t> left() {
        audioClose();
        return leftChannel(readFile(file_));
    }

private:
    std::filesystem::path file_;
};

// A stretch of sound between silences: where it starts, how long it lasts and its frequency
// by zero crossings.
struct Sound {
    size_t start;
    size_t frames;
    double hz;
};

// The stretches where the signal is not silent, split by gaps of at least `gap` frames.
inline std::vector<Sound> sounds(const std::vector<int16_t>& s, int threshold = 100,
                                 size_t gap = 441) {
    std::vector<Sound> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && std::abs(s[i]) < threshold) i++;
        if (i == s.size()) break;
        const size_t start = i;
        size_t last = i, crossings = 0, firstCross = 0, lastCross = 0;
        for (; i < s.size() && i - last < gap; ++i) {
            if (std::abs(s[i]) >= threshold) last = i;
            if (i > start && (s[i - 1] < 0) != (s[i] < 0)) {
                if (crossings == 0) firstCross = i;
                lastCross = i;
                crossings++;
            }
        }
        const double hz =
            crossings > 1 ? (crossings - 1) / 2.0 * kAudioRate / double(lastCross - firstCross) : 0;
        out.push_back({start, last + 1 - start, hz});
    }
    return out;
}

// The tests' sound font (a small one), the dummy driver unless a test names another, and the
// sequencer with the receiver given.
constexpr const char* kTestSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
inline void prepareSound() {
    midiStreamSetSoundFont(kTestSoundFont);
    if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
}

inline double framesToMs(double frames) {
    return frames * 1000.0 / kAudioRate;
}

} // namespace sound_test
