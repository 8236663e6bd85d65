// Processor time to play a 60-second MIDI file: our sequencer, MIDI stream and mixer on SDL's
// disk driver (unpaced, so the file is made as fast as it can be) against FluidSynth's own
// file renderer (fluidsynth -ni -F out.raw -T raw -r 44100) with the same sound font, in turn
// in one run: ours, theirs, ours, theirs. Each side runs in a child process; its user and
// system time come from wait4.
//
//     bench_midi_render [rounds] [sound font]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/interleaved.h"
#include "handset/services/sound/midi_sequencer.h"
#include "handset/services/sound/sound.h"
#include "port/audio/audio_output.h"
#include "port/audio/midi_stream.h"

namespace {

namespace fs = std::filesystem;

void put32(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s += char(v >> (8 * i));
}

void putVar(std::string& s, uint32_t v) {
    char bytes[5];
    int n = 0;
    bytes[n++] = char(v & 0x7F);
    while (v >>= 7) bytes[n++] = char(0x80 | (v & 0x7F));
    while (n) s += bytes[--n];
}

// 120 beats at 120 bpm: piano chords on every beat, a bass line in eighths, strings held
// for four beats, drums in eighths.
std::string sixtySecondFile() {
    struct Event {
        uint32_t tick;
        uint8_t status, a, b;
    };
    std::vector<Event> events = {
        {0, 0xC0, 0, 0}, {0, 0xC1, 33, 0}, {0, 0xC2, 48, 0}, {0, 0xB2, 7, 80}};
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (uint32_t beat = 0; beat < 120; ++beat) {
        const uint32_t t = beat * 480;
        const int* chord = chords[(beat / 4) % 4];
        for (int k = 0; k < 3; ++k) {
            events.push_back({t, 0x90, uint8_t(chord[k]), 90});
            events.push_back({t + 400, 0x80, uint8_t(chord[k]), 0});
        }
        for (int e = 0; e < 2; ++e) {
            const uint32_t at = t + uint32_t(e) * 240;
            events.push_back({at, 0x91, uint8_t(chord[0] - 24 + 7 * e), 100});
            events.push_back({at + 200, 0x81, uint8_t(chord[0] - 24 + 7 * e), 0});
            events.push_back({at, 0x99, 42, 70});
            events.push_back({at + 100, 0x89, 42, 0});
        }
        events.push_back({t, 0x99, uint8_t(beat % 2 ? 38 : 36), 110});
        events.push_back({t + 100, 0x89, uint8_t(beat % 2 ? 38 : 36), 0});
        if (beat % 4 == 0) {
            for (int k = 0; k < 3; ++k) {
                events.push_back({t, 0x92, uint8_t(chord[k] + 12), 70});
                events.push_back({t + 4 * 480 - 10, 0x82, uint8_t(chord[k] + 12), 0});
            }
        }
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const Event& x, const Event& y) { return x.tick < y.tick; });
    std::string track;
    uint32_t now = 0;
    for (const Event& e : events) {
        putVar(track, e.tick - now);
        now = e.tick;
        track += char(e.status);
        track += char(e.a);
        if ((e.status & 0xF0) != 0xC0) track += char(e.b);
    }
    putVar(track, 120 * 480 - now);
    track += std::string("\xFF\x2F\x00", 3);
    std::string file = "MThd";
    put32(file, 6);
    file += std::string("\x00\x00\x00\x01\x01\xE0", 6);
    file += "MTrk";
    put32(file, uint32_t(track.size()));
    return file + track;
}

std::atomic<bool> ended{false};

// The child's whole play: 0 when the file played to its end.
int playOurs(const std::string& file, const fs::path& out, const std::string& font) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    midiStreamSetSoundFont(font.c_str());
    if (midiPlayerCreate([] { ended = true; }) != 0) return 1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    if (MH_mdaSetData(1, bytes, int32_t(file.size())) != int32_t(file.size())) return 1;
    if (MH_mdaPlay(1, 0) != 0) return 1;
    while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    audioClose();
    return 0;
}

// Processor seconds of a child, or -1 when it failed.
template <class Child>
double childSeconds(Child child) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        // The console lines of the sequencer go nowhere.
        if (std::freopen("/dev/null", "w", stdout) == nullptr) _exit(1);
        _exit(child());
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double audioSeconds(const fs::path& raw) {
    std::error_code ec;
    const auto bytes = fs::file_size(raw, ec);
    return ec ? 0 : double(bytes) / (4.0 * kAudioRate);
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::string font = argc > 2 ? argv[2] : "/usr/share/sounds/sf2/default-GM.sf2";
    const fs::path dir =
        fs::temp_directory_path() / ("midi_render_bench_" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string file = sixtySecondFile();
    std::ofstream(dir / "sixty.mid", std::ios::binary) << file;

    std::vector<double> ours, theirs, ratios;
    for (int r = 0; r < rounds; ++r) {
        const double a = childSeconds([&] { return playOurs(file, dir / "ours.raw", font); });
        const double oursAudio = audioSeconds(dir / "ours.raw");
        const double b = childSeconds([&] {
            execlp("fluidsynth", "fluidsynth", "-ni", "-q", "-F", (dir / "theirs.raw").c_str(),
                   "-T", "raw", "-r", "44100", font.c_str(), (dir / "sixty.mid").c_str(),
                   (char*)nullptr);
            return 127;
        });
        const double theirsAudio = audioSeconds(dir / "theirs.raw");
        if (a < 0 || b < 0) {
            std::fprintf(stderr, "round %d failed (ours %.3f, fluidsynth %.3f)\n", r, a, b);
            fs::remove_all(dir);
            return 1;
        }
        std::printf("round %d: ours %.3f s of processor for %.1f s of sound, fluidsynth %.3f s "
                    "for %.1f s, ratio %.3f\n",
                    r, a, oursAudio, b, theirsAudio, a / b);
        ours.push_back(a);
        theirs.push_back(b);
        ratios.push_back(a / b);
    }
    std::printf("median: ours %.3f s, fluidsynth %.3f s, ratio %.3f (target at most 1.2); "
                "best: ours %.3f s, fluidsynth %.3f s\n",
                bench::Rounds::median(ours), bench::Rounds::median(theirs),
                bench::Rounds::median(ratios), *std::min_element(ours.begin(), ours.end()),
                *std::min_element(theirs.begin(), theirs.end()));
    fs::remove_all(dir);
    return 0;
}
