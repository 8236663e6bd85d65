/*
 * Mixes a tone, a looped wave and the MIDI stream into one SDL device from a callback on SDL's
 * audio thread. The public functions change the state of a single Output under its mixer lock, and
 * the callback reads it under the same lock. A second lock, openClose, covers opening and closing;
 * it is taken before the mixer lock and never the other way round. Tones are identified by
 * tickets, so a waiter can tell its own tone from a later one.
 */
#include "port/audio/audio_output.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "port/audio/audio_libs.h"
#include "port/audio/audio_mixer.h"

namespace {

constexpr int kToneAmplitude = 6000;
// At 44100 Hz this is about 23 ms, the step in which changes to the tone or the wave become
// audible.
constexpr int kCallbackFrames = 1024;

struct Output {
    std::mutex mixer; // the callback's lock; every field below it is guarded by it
    std::condition_variable toneChanged;
    // Sums are kept in 32 bits, so the sources may together pass the 16-bit range before saturate
    // clips them.
    std::vector<int32_t> acc;
    // The tone that sounds (or last sounded): its ticket, the frames still to mix.
    uint64_t lastTicket = 0;
    uint64_t toneTicket = 0;
    int64_t toneFramesLeft = 0;
    // Tells a tone that was cut from one that ran out, since both leave toneFramesLeft at 0.
    bool toneCut = false;
    double tonePhase = 0;
    double toneStep = 0;
    bool toneLive = false; // the output mixes it; else the deadline ends it
    std::chrono::steady_clock::time_point toneDeadline;
    std::vector<int16_t> wave;
    size_t wavePosition = 0;

    std::mutex openClose; // serialises open and close
    // Kept apart from opened, so that a failed open is not repeated on every call; audioClose
    // clears both.
    bool tried = false;
    bool opened = false;
    SDL_AudioDeviceID device = 0;
    std::string driver;
    std::atomic<int64_t> frames{0};
};

// Never destroyed: the audio and MIDI threads may still use it while the process ends.
Output& output() {
    static Output* o = new Output;
    return *o;
}

int16_t saturate(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// The phase is the fraction of a cycle already played, high in its first half and low in its
// second. At 441 Hz the step is 0.01, so a cycle takes about 100 frames.
void mixTone(Output& o, int32_t* acc, int frames) {
    if (o.toneFramesLeft <= 0 || !o.toneLive) return;
    const int n = int(std::min<int64_t>(frames, o.toneFramesLeft));
    // A tone without a pitch adds no sound but still uses up its frames, so that its wait lasts as
    // long as asked.
    if (o.toneStep > 0) {
        for (int i = 0; i < n; ++i) {
            const int32_t v = o.tonePhase < 0.5 ? kToneAmplitude : -kToneAmplitude;
            acc[2 * i] += v;
            acc[2 * i + 1] += v;
            o.tonePhase += o.toneStep;
            if (o.tonePhase >= 1.0) o.tonePhase -= 1.0;
        }
    }
    o.toneFramesLeft -= n;
    if (o.toneFramesLeft == 0) o.toneChanged.notify_all();
}

void mixWave(Output& o, int32_t* acc, int frames) {
    const size_t total = o.wave.size() / 2;
    if (total == 0) return;
    for (int i = 0; i < frames; ++i) {
        acc[2 * i] += o.wave[2 * o.wavePosition];
        acc[2 * i + 1] += o.wave[2 * o.wavePosition + 1];
        // The wrap is tested at each frame, so a wave shorter than one buffer repeats several
        // times within it.
        if (++o.wavePosition == total) o.wavePosition = 0;
    }
}

void SDLCALL mixCallback(void*, Uint8* stream, int length) {
    Output& o = output();
    // SDL gives the length in bytes, and a frame takes four: 4096 bytes are 1024 frames.
    const int frames = length / (2 * kAudioChannels);
    std::lock_guard<std::mutex> lock(o.mixer);
    if (o.acc.size() < size_t(frames) * 2) o.acc.resize(size_t(frames) * 2);
    int32_t* acc = o.acc.data();
    std::fill(acc, acc + size_t(frames) * 2, 0);
    mixTone(o, acc, frames);
    mixWave(o, acc, frames);
    midiStreamMix(acc, frames);
    auto* samples = reinterpret_cast<int16_t*>(stream);
    for (int i = 0; i < frames * 2; ++i) samples[i] = saturate(acc[i]);
    o.frames.fetch_add(frames, std::memory_order_relaxed);
}

bool openWith(Output& o, const char* driver) {
    const SdlApi* sdl = sdlApi();
    if (!sdl || sdl->AudioInit(driver) != 0) return false;
    SDL_AudioSpec want{}, have{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = kAudioChannels;
    want.samples = kCallbackFrames;
    want.callback = mixCallback;
    // No change allowed: the mixer knows one format only.
    SDL_AudioDeviceID device = sdl->OpenAudioDevice(nullptr, 0, &want, &have, 0);
    // The driver is shut down again so that audioOpen can start the dummy driver in its place.
    if (device == 0) {
        sdl->AudioQuit();
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(o.mixer);
        // SDL opens a device paused, so the callback has not run yet. Sizing the buffer here
        // spares the audio thread an allocation.
        o.acc.assign(size_t(std::max<int>(have.samples, kCallbackFrames)) * 2, 0);
    }
    o.device = device;
    const char* name = sdl->GetCurrentAudioDriver();
    o.driver = name ? name : "";
    o.frames = 0;
    sdl->PauseAudioDevice(device, 0);
    return true;
}

} // namespace

std::mutex& audioMixerMutex() {
    return output().mixer;
}

bool audioOpen() {
    Output& o = output();
    std::lock_guard<std::mutex> guard(o.openClose);
    if (!o.tried) {
        o.tried = true;
        o.opened = openWith(o, nullptr) || openWith(o, "dummy");
    }
    return o.opened;
}

void audioClose() {
    Output& o = output();
    std::lock_guard<std::mutex> guard(o.openClose);
    if (o.opened) {
        // The callback takes the mixer lock: it is not held while SDL waits for the callback.
        sdlApi()->CloseAudioDevice(o.device);
        sdlApi()->AudioQuit();
        o.device = 0;
        o.driver.clear();
    }
    o.tried = o.opened = false;
    std::lock_guard<std::mutex> lock(o.mixer);
    // A tone that has already run out is not marked as cut, so a late wait for it still answers
    // true.
    if (o.toneFramesLeft > 0) {
        o.toneFramesLeft = 0;
        o.toneCut = true;
    }
    o.toneChanged.notify_all();
}

const char* audioDriver() {
    Output& o = output();
    std::lock_guard<std::mutex> guard(o.openClose);
    // Each thread has its own copy, so the returned pointer stays good until the same thread asks
    // again, even if another closes the output.
    static thread_local std::string copy;
    copy = o.driver;
    return copy.c_str();
}

int64_t audioFramesMixed() {
    return output().frames.load(std::memory_order_relaxed);
}

uint64_t audioToneStart(int32_t hz, int64_t ms) {
    // This comes before the mixer lock because opening takes that lock itself, and a std::mutex
    // cannot be locked twice by one thread.
    const bool live = audioOpen();
    Output& o = output();
    std::lock_guard<std::mutex> lock(o.mixer);
    ms = std::max<int64_t>(ms, 0);
    o.toneTicket = ++o.lastTicket;
    o.toneCut = false;
    o.tonePhase = 0;
    o.toneStep = hz > 0 ? double(hz) / kAudioRate : 0;
    o.toneLive = live;
    if (live) {
        // For example, 250 ms give 250 * 44100 / 1000 = 11025 frames; a fraction of a frame is
        // dropped.
        o.toneFramesLeft = ms * kAudioRate / 1000;
    } else {
        // With no callback to count frames down, the 1 only marks the tone as unfinished until its
        // deadline.
        o.toneFramesLeft = ms > 0 ? 1 : 0;
        o.toneDeadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    }
    o.toneChanged.notify_all();
    return o.toneTicket;
}

bool audioToneWait(uint64_t ticket) {
    Output& o = output();
    std::unique_lock<std::mutex> lock(o.mixer);
    auto over = [&] { return o.toneTicket != ticket || o.toneFramesLeft <= 0; };
    if (o.toneLive) {
        o.toneChanged.wait(lock, over);
    } else if (!o.toneChanged.wait_until(lock, o.toneDeadline, over)) {
        o.toneFramesLeft = 0;
    }
    return o.toneTicket == ticket && !o.toneCut;
}

void audioToneCut() {
    Output& o = output();
    std::lock_guard<std::mutex> lock(o.mixer);
    if (o.toneFramesLeft > 0) {
        o.toneFramesLeft = 0;
        o.toneCut = true;
    }
    o.toneChanged.notify_all();
}

bool audioWaveLoop(const char* path) {
    const SdlApi* sdl = sdlApi();
    if (!path || !sdl) return false;
    // SDL's error text is kept per thread and never freed on threads SDL did not make: a
    // missing file, the usual case, is told apart before SDL is asked.
    FILE* probe = std::fopen(path, "rb");
    if (!probe) return false;
    std::fclose(probe);
    SDL_AudioSpec spec{};
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!sdl->LoadWAV_RW(sdl->RWFromFile(path, "rb"), 1, &spec, &data, &length)) return false;
    SDL_AudioCVT cvt{};
    if (sdl->BuildAudioCVT(&cvt, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                           kAudioChannels, kAudioRate) < 0) {
        sdl->FreeWAV(data);
        return false;
    }
    // SDL converts in place, so the buffer needs room for the largest stage. 8-bit mono at 22050
    // Hz, for example, grows eightfold.
    std::vector<uint8_t> work(size_t(length) * size_t(std::max(cvt.len_mult, 1)));
    std::memcpy(work.data(), data, length);
    sdl->FreeWAV(data);
    cvt.buf = work.data();
    cvt.len = int(length);
    if (cvt.needed && sdl->ConvertAudio(&cvt) != 0) return false;
    const size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : length;
    // Rounds down to whole frames, because mixWave reads samples in pairs: 4003 bytes give 1000
    // frames, or 2000 samples.
    std::vector<int16_t> wave(bytes / (2 * kAudioChannels) * kAudioChannels);
    std::memcpy(wave.data(), work.data(), wave.size() * 2);
    if (wave.empty()) return false;
    audioOpen();
    Output& o = output();
    std::lock_guard<std::mutex> lock(o.mixer);
    // The old samples move into the local vector, which is freed after the lock is released, so
    // the callback does not wait for it.
    o.wave.swap(wave);
    o.wavePosition = 0;
    return true;
}

void audioWaveStop() {
    Output& o = output();
    // Declared before the lock so that it is destroyed after it: the samples are freed with the
    // mixer already released.
    std::vector<int16_t> gone;
    std::lock_guard<std::mutex> lock(o.mixer);
    gone.swap(o.wave);
    o.wavePosition = 0;
}

bool audioWavePlaying() {
    Output& o = output();
    std::lock_guard<std::mutex> lock(o.mixer);
    return !o.wave.empty();
}
