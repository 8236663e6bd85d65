/*
 * Plays queued buffers of timed MIDI events through FluidSynth and adds the sound to the audio
 * output's mix. The stream calls handed out by hostMidiStreams change the single Stream under the
 * mixer lock; midiStreamMix runs on the audio thread under the same lock and alternates between
 * playing due events and rendering sound up to the next one. Finished buffers go to a separate
 * thread, which calls their owner back. Another thread loads the synthesizer once, and streamOpen
 * waits for it. A buffer must be prepared before it is queued, and the queue must be empty before
 * the stream closes.
 */
#include "port/audio/midi_stream.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "port/audio/audio_libs.h"
#include "port/audio/audio_mixer.h"
#include "port/audio/audio_output.h"

namespace {

constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";
// The smallest event is three 32-bit words, low byte first: the first holds the ticks since the
// previous event, the third the event itself.
constexpr uint32_t kEventBytes = 12;
constexpr size_t kMaxSysexBytes = 65536;

// The synthesizer, loaded once in the background.
struct Synth {
    std::mutex mutex;
    std::condition_variable changed;
    // The state moves from None to Loading and ends at Ready or Failed. It never goes back, so a
    // failed load is not repeated.
    enum { None, Loading, Ready, Failed } state = None;
    std::string font;
    std::string error;
};
Synth& synthState() {
    static Synth* s = new Synth;
    return *s;
}

// The one stream. Guarded by the mixer lock.
struct Stream {
    // Null until loadSynth has finished; after that it stays set for the life of the process.
    fluid_synth_t* synth = nullptr;
    uint32_t handle = 0; // 0: none open
    // Each open takes a new number, so a handle kept from a closed stream is refused.
    uint32_t lastHandle = 0;
    HostMidiDone done = nullptr;
    void* user = nullptr;
    bool playing = false;
    uint32_t division = 96;
    bool smpte = false;
    uint32_t tempo = 500000;
    double ticksPerFrame = 0;
    double tick = 0;          // the stream's position while it plays
    double lastEventTick = 0; // where the last event played
    // The queue is linked through the callers' own buffers, so queueing allocates nothing, but a
    // buffer must stay in place until it is given back.
    HostMidiBuffer* head = nullptr;
    HostMidiBuffer* tail = nullptr;
    std::vector<uint8_t> sysex;
    // A system exclusive message may be spread over several long events, so its state outlives a
    // single event.
    bool inSysex = false;
    // The low 16 bits are the left volume, the high 16 bits the right. Opening a stream does not
    // reset it.
    uint32_t volume = 0xFFFFFFFF;
    std::vector<int16_t> rendered;
};
Stream& stream() {
    static Stream* s = new Stream;
    return *s;
}

// Buffers on their way back, handed to their callbacks by a thread of their own.
struct Returns {
    struct Entry {
        HostMidiBuffer* buffer;
        HostMidiDone done;
        void* user;
    };
    // giveBack takes this lock while the mixer lock is held, so code holding this one must not ask
    // for the mixer lock.
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<Entry> entries;
    bool started = false;
};
Returns& returns() {
    static Returns* r = new Returns;
    return *r;
}

void returnThread() {
    Returns& r = returns();
    std::unique_lock<std::mutex> lock(r.mutex);
    for (;;) {
        r.queued.wait(lock, [&] { return !r.entries.empty(); });
        Returns::Entry e = r.entries.front();
        r.entries.pop_front();
        // The callback runs without the lock, so it may itself call the stream functions, which
        // take the mixer lock, without a deadlock.
        lock.unlock();
        if (e.done) e.done(e.buffer, e.user);
        lock.lock();
    }
}

void startReturnThread() {
    Returns& r = returns();
    std::lock_guard<std::mutex> lock(r.mutex);
    if (!r.started) {
        r.started = true;
        std::thread(returnThread).detach();
    }
}

uint32_t readWord(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Ticks per second of a division; 0 when it gives none.
double ticksPerSecond(uint32_t division, uint32_t tempo) {
    if (division & 0x8000) {
        // The high byte is a negative frame rate and the low byte the ticks per frame. 0xE728 is
        // 25 frames of 40 ticks, or 1000 ticks a second; 0xE3 (-29), the code for drop-frame time,
        // counts as 30.
        const uint8_t code = uint8_t(division >> 8);
        const int fps = code == 0xE3 ? 30 : -int(int8_t(code));
        return fps > 0 ? double(fps) * double(division & 0xFF) : 0;
    }
    // Here the division is ticks per quarter note and the tempo microseconds per quarter note: 96
    // and 500000 give 192 ticks a second. A zero in either gives 0 instead of a division by zero.
    return (division & 0xFFFF) && tempo ? double(division & 0xFFFF) * 1e6 / tempo : 0;
}

void retime(Stream& s) {
    s.ticksPerFrame = ticksPerSecond(s.division, s.tempo) / kAudioRate;
}

// Under the mixer lock: takes the head buffer off the queue and sends it back.
void giveBack(Stream& s) {
    // The queue must not be empty. The buffer is unlinked and its flags are set before it is
    // passed on, because its owner may reuse it as soon as the callback runs.
    HostMidiBuffer* b = s.head;
    s.head = b->next;
    if (!s.head) s.tail = nullptr;
    b->next = nullptr;
    b->flags = (b->flags & ~kMidiBufferQueued) | kMidiBufferDone;
    Returns& r = returns();
    std::lock_guard<std::mutex> lock(r.mutex);
    // The callback and its argument are copied with the buffer, so a later open cannot redirect
    // buffers already on their way.
    r.entries.push_back({b, s.done, s.user});
    r.queued.notify_one();
}

void giveBackAll(Stream& s) {
    while (s.head) giveBack(s);
}

// With release, notes fade as if their keys were let go; without it, the voices stop at once.
// Either way a half-received system exclusive message is dropped.
void silence(Stream& s, bool release) {
    if (!s.synth) return;
    if (release) {
        fluidApi()->allNotesOff(s.synth, -1);
    } else {
        fluidApi()->allSoundsOff(s.synth, -1);
    }
    s.sysex.clear();
    s.inSysex = false;
}

// The voices are off, but reverb and chorus still ring with them: run the synthesizer on,
// unheard, until they are all but silent (at most 0.75 s, a few ms of work), so that a stop is
// silent from the next buffer on.
void flushEffects(Stream& s) {
    if (!s.synth) return;
    constexpr int kFrames = 1024;
    std::vector<int16_t> scratch(kFrames * 2);
    for (int i = 0; i < 33; ++i) {
        fluidApi()->writeS16(s.synth, kFrames, scratch.data(), 0, 2, scratch.data(), 1, 2);
        int loudest = 0;
        for (int16_t v : scratch) loudest = std::max(loudest, std::abs(int(v)));
        // A peak of 8 out of 32767 is about 72 dB below full scale.
        if (loudest <= 8) return;
    }
}

void playLong(Stream& s, const uint8_t* bytes, uint32_t length) {
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t c = bytes[i];
        // A new start byte discards any unfinished message; bytes outside a message are ignored.
        if (c == 0xF0) {
            s.sysex.assign(1, c);
            s.inSysex = true;
        } else if (s.inSysex) {
            if (s.sysex.size() < kMaxSysexBytes) s.sysex.push_back(c);
            if (c == 0xF7) {
                s.inSysex = false;
                // A message that reached the size limit has no room for its end byte, so this test
                // drops it rather than sending it truncated.
                if (s.sysex.size() >= 2 && s.sysex.back() == 0xF7) {
                    // FluidSynth expects the message without its F0 and F7: of the six bytes F0 7E
                    // 7F 09 01 F7, the middle four are passed.
                    fluidApi()->sysex(s.synth, reinterpret_cast<const char*>(s.sysex.data()) + 1,
                                      int(s.sysex.size() - 2), nullptr, nullptr, nullptr, 0);
                }
            }
        }
    }
}

void playShort(Stream& s, uint32_t message) {
    // The status is the lowest byte, followed by two data bytes. 0x643C90 is a note-on for channel
    // 0, key 60, velocity 100.
    const int status = message & 0xFF, d1 = (message >> 8) & 0x7F, d2 = (message >> 16) & 0x7F;
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80: fluidApi()->noteoff(s.synth, channel, d1); break;
    case 0x90: fluidApi()->noteon(s.synth, channel, d1, d2); break;
    case 0xA0: fluidApi()->keyPressure(s.synth, channel, d1, d2); break;
    case 0xB0: fluidApi()->cc(s.synth, channel, d1, d2); break;
    case 0xC0: fluidApi()->programChange(s.synth, channel, d1); break;
    case 0xD0: fluidApi()->channelPressure(s.synth, channel, d1); break;
    // The two data bytes make a 14-bit value, low half first: 0 and 64 give 8192, the centre.
    case 0xE0: fluidApi()->pitchBend(s.synth, channel, d1 | d2 << 7); break;
    default: break; // running status and system messages have no meaning here
    }
}

// Plays every event of the queue that is due at the stream's position; a buffer played to its
// end (or holding an event that runs past it) goes back.
void playDue(Stream& s) {
    while (s.head) {
        HostMidiBuffer* b = s.head;
        const uint64_t at = b->played;
        if (at + kEventBytes > b->bytesRecorded) {
            giveBack(s);
            continue;
        }
        const uint8_t* e = b->data + at;
        // Counting from the previous event's due time, not from the current position, keeps
        // rounding to whole frames from adding up.
        const double due = s.lastEventTick + readWord(e);
        if (due > s.tick) return;
        const uint32_t event = readWord(e + 8);
        uint64_t size = kEventBytes;
        // The top bit marks a long event, whose low 24 bits give its data length. The data is
        // padded to a multiple of four: 5 bytes occupy 8, and the event 20.
        if (event & 0x80000000u) size += ((event & 0xFFFFFF) + 3) & ~uint64_t(3);
        if (at + size > b->bytesRecorded) {
            giveBack(s);
            continue;
        }
        // Moves on for every event, even one that plays nothing, since the next event's delay
        // counts from it.
        s.lastEventTick = due;
        switch (event >> 24) {
        case kMidiEventShort: playShort(s, event); break;
        case kMidiEventTempo:
            // A time-code division fixes the tick rate by itself, so tempo applies only to the
            // other kind. A tempo of zero is ignored, as it would stop the clock.
            if ((event & 0xFFFFFF) && !(s.division & 0x8000)) {
                s.tempo = event & 0xFFFFFF;
                retime(s);
            }
            break;
        default:
            if (event & 0x80000000u) playLong(s, e + kEventBytes, event & 0xFFFFFF);
            break;
        }
        b->played = uint32_t(at + size);
    }
}

// Frames until the next queued event falls due (at least 1), or `most`.
int framesToNextEvent(const Stream& s, int most) {
    const HostMidiBuffer* b = s.head;
    if (!b || b->played + kEventBytes > b->bytesRecorded || s.ticksPerFrame <= 0) return most;
    const double due = s.lastEventTick + readWord(b->data + b->played);
    // Rounded up so that the event is due once the frames are rendered: one tick at 192 a second
    // is 229.69 frames, hence 230. The tiny subtraction stops rounding noise from adding a frame.
    const double frames = std::ceil((due - s.tick) / s.ticksPerFrame - 1e-9);
    // The comparison is made in floating point, so a very distant event never overflows the int.
    // At least one frame is returned, or the loop in midiStreamMix would not advance.
    return frames >= most ? most : std::max(1, int(frames));
}

void render(Stream& s, int32_t* acc, int frames) {
    if (s.rendered.size() < size_t(frames) * 2) s.rendered.resize(size_t(frames) * 2);
    int16_t* out = s.rendered.data();
    fluidApi()->writeS16(s.synth, frames, out, 0, 2, out, 1, 2);
    const int32_t left = s.volume & 0xFFFF, right = s.volume >> 16;
    if (left == 0xFFFF && right == 0xFFFF) {
        for (int i = 0; i < frames * 2; ++i) acc[i] += out[i];
        return;
    }
    for (int i = 0; i < frames; ++i) {
        // The product just fits in 32 bits: 32768 * 65535 is 2147450880, below 2^31.
        acc[2 * i] += out[2 * i] * left / 0xFFFF;
        acc[2 * i + 1] += out[2 * i + 1] * right / 0xFFFF;
    }
}

void loadSynth(std::string font) {
    const FluidApi* fl = fluidApi();
    fluid_settings_t* settings = fl ? fl->newSettings() : nullptr;
    fluid_synth_t* synth = nullptr;
    std::string error;
    if (settings) {
        fl->settingsSetnum(settings, "synth.sample-rate", double(kAudioRate));
        synth = fl->newSynth(settings);
    }
    if (!fl) {
        error = "FluidSynth cannot be loaded";
    } else if (!synth) {
        error = "the synthesizer cannot be made";
    } else if (fl->sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
        error = "the sound font " + font + " cannot be loaded";
        fl->deleteSynth(synth);
        synth = nullptr;
    }
    if (synth) {
        // The synthesizer is published only after its font has loaded, so the audio thread cannot
        // meet a half-prepared one. This lock is released before the state's lock is taken.
        std::lock_guard<std::mutex> lock(audioMixerMutex());
        stream().synth = synth; // kept for the process, like its settings
    } else if (settings) {
        fl->deleteSettings(settings);
    }
    Synth& st = synthState();
    std::lock_guard<std::mutex> lock(st.mutex);
    // Set after the synthesizer is published, so whoever sees Ready can rely on stream().synth.
    st.state = synth ? Synth::Ready : Synth::Failed;
    st.error = error;
    st.changed.notify_all();
}

thread_local std::string lastError;

bool waitForSynth() {
    midiStreamPrepareSynth();
    Synth& st = synthState();
    std::unique_lock<std::mutex> lock(st.mutex);
    st.changed.wait(lock, [&] { return st.state != Synth::Loading; });
    lastError = st.state == Synth::Ready ? "" : st.error;
    return st.state == Synth::Ready;
}

// The stream calls. Each takes the mixer lock; none waits for the audio thread.
int streamOpen(uint32_t* handle, HostMidiDone done, void* user) {
    if (!handle) return kMidiErrorInvalid;
    // This must come before the mixer lock: loadSynth needs that lock to finish, and waiting with
    // it held would never end.
    if (!waitForSynth()) return kMidiErrorNoDevice;
    audioOpen();
    startReturnThread();
    std::lock_guard<std::mutex> lock(audioMixerMutex());
    Stream& s = stream();
    if (s.handle) return kMidiErrorBusy;
    // Skips 0 when the counter wraps, because 0 means that no stream is open.
    if (++s.lastHandle == 0) s.lastHandle = 1;
    s.handle = *handle = s.lastHandle;
    s.done = done;
    s.user = user;
    s.playing = false;
    s.division = 96;
    s.smpte = false;
    s.tempo = 500000;
    retime(s);
    s.tick = s.lastEventTick = 0;
    // Every stream starts from the synthesizer's power-on state.
    fluidApi()->systemReset(s.synth);
    s.sysex.clear();
    s.inSysex = false;
    return kMidiOk;
}

// Call with the mixer lock held and use the result only under it. Handle 0 is refused separately,
// since it would match a closed stream.
Stream* opened(uint32_t handle) {
    Stream& s = stream();
    return handle && s.handle == handle ? &s : nullptr;
}

int streamSetDivision(uint32_t handle, uint32_t division) {
    std::lock_guard<std::mutex> lock(audioMixerMutex());
    Stream* s = opened(handle);
    if (!s) return kMidiErrorBadHandle;
    if (division > 0xFFFF || ticksPerSecond(division, s->tempo) <= 0) return kMidiErrorInvalid;
    s->division = division;
    retime(*s);
    return kMidiOk;
}

int streamPrepare(uint32_t handle, HostMidiBuffer* b) {
    std::lock_guard<std::mutex> lock(audioMixerMutex());
    if (!opened(handle)) return kMidiErrorBadHandle;
    if (!b || !b->data || b->bufferLength == 0) return kMidiErrorInvalid;
    b->flags |= kMidiBufferPrepared;
    return kMidiOk;
}

int streamUnprepare(uint32_t handle, HostMidiBuffer* b) {
    std::lock_guard<std::mutex> lock(audioMixerMutex());
    if (!opened(handle)) return kMidiErrorBadHandle;
    if (!b) return kMidiErrorInvalid;
    // A queued buffer is still linked into the list and read by the audio thread.
    if (b->flags & kMidiBufferQueued) return kMidiErrorPlaying;
    b->flags &= ~kMidiBufferPrepared;
    return kMidiOk;
}

int streamOut(uint32_t handle, HostMidiBuffer* b) {
    std::lock_guard<std::mutex> lock(audioMixerMutex());
    Stream* s = opened(handle);
    if (!s) return kMidiErrorBadHandle;
    // Linking a buffer twice would corrupt the list, and a recorded size beyond the buffer would
    // let playDue read past its end.
    if (!b || b->bytesRecorded > b->bufferLength || (b->flags & kMidiBufferQueued))
        return kMidiErrorInvalid;
    if (!(b->flags & kMidiBufferPrepared)) return kMidiErrorUnprepared;
    b->flags = (b->flags & ~kMidiBufferDone) | kMidiBufferQueued;
    // Playback starts from the first event again, so a returned buffer can be queued anew without
    // being prepared again.
    b->played = 0;
    b->next = nullptr;
    (s->tail ? s->tail->next : s->head) = b;
    s->tail = b;
    return kMidiOk;
}

int streamRestart(uint32_t handle) {
    std::lock_guard<std::mutex> lock(audioMixerMutex());
    Stream* s = opened(handle);
    if (!s) return kMidiErrorBadHandle;
    // Continues from the position that streamPause left, or from 0 after streamStop.
    s->playing = true;
    return kMidiOk;
}

int streamPause(uint32_t handle) {
    std::lock_guard<std::mutex> lock(audioMixerMutex());
    Stream* s = opened(handle);
    if (!s) return kMidiErrorBadHandle;
    s->playing = false;
    silence(*s, true);
    return kMidiOk;
}

int streamStop(uint32_t handle) {
    std::lock_guard<std::mutex> lock(audioMixerMutex());
    Stream* s = opened(handle);
    if (!s) return kMidiErrorBadHandle;
    s->playing = false;
    s->tick = s->lastEventTick = 0;
    silence(*s, false);
    flushEffects(*s);
    // Every buffer goes back, played or not, and the queue is empty when the call returns, though
    // the callbacks may run later.
    giveBackAll(*s);
    return kMidiOk;
}

int streamClose(uint32_t handle) {
    std::lock_guard<std::mutex> lock(audioMixerMutex());
    Stream* s = opened(handle);
    if (!s) return kMidiErrorBadHandle;
    // The caller must stop the stream or let it play out first, so that no buffer is left without
    // an owner to return to.
    if (s->head) return kMidiErrorPlaying;
    // What still sounds dies away on its own.
    silence(*s, true);
    s->handle = 0;
    s->playing = false;
    return kMidiOk;
}

int streamGetVolume(uint32_t handle, uint32_t* volume) {
    std::lock_guard<std::mutex> lock(audioMixerMutex());
    Stream* s = opened(handle);
    if (!s) return kMidiErrorBadHandle;
    if (!volume) return kMidiErrorInvalid;
    *volume = s->volume;
    return kMidiOk;
}

int streamSetVolume(uint32_t handle, uint32_t volume) {
    std::lock_guard<std::mutex> lock(audioMixerMutex());
    Stream* s = opened(handle);
    if (!s) return kMidiErrorBadHandle;
    s->volume = volume;
    return kMidiOk;
}

} // namespace

void midiStreamMix(int32_t* acc, int frames) {
    Stream& s = stream();
    if (!s.synth) return;
    // Nothing open and nothing dying away: the synthesizer is not run at all.
    if (!s.handle && fluidApi()->activeVoiceCount(s.synth) == 0) return;
    int mixed = 0;
    // The buffer is split at events: with one due 230 frames into 1024, 230 frames are rendered,
    // the event is played, and the other 794 follow.
    while (mixed < frames) {
        int n = frames - mixed;
        const bool running = s.handle && s.playing;
        if (running) {
            playDue(s);
            n = framesToNextEvent(s, n);
        }
        render(s, acc + size_t(mixed) * 2, n);
        // The position also advances while the queue is empty, so events queued late may already
        // be due and play at once.
        if (running) s.tick += n * s.ticksPerFrame;
        mixed += n;
    }
}

const MidiStreamDriver& hostMidiStreams() {
    // The entries are matched by position, so their order must follow the fields of
    // MidiStreamDriver; streamStop fills two of them.
    static const MidiStreamDriver driver{
        streamOpen, streamSetDivision, streamPrepare,   streamUnprepare,
        streamOut,  streamRestart,     streamPause,     streamStop,
        streamStop, streamClose,       streamGetVolume, streamSetVolume,
    };
    return driver;
}

void midiStreamSetSoundFont(const char* path) {
    Synth& st = synthState();
    std::lock_guard<std::mutex> lock(st.mutex);
    // Takes effect only before loading starts, because midiStreamPrepareSynth passes the loader
    // its own copy of the path.
    st.font = path ? path : "";
}

const char* midiStreamSoundFont() {
    Synth& st = synthState();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (st.font.empty()) {
        const char* env = std::getenv("HANDEMU_SOUNDFONT");
        // The choice is stored, so a later change of the environment variable is not noticed.
        st.font = env && *env ? env : kDefaultSoundFont;
    }
    static thread_local std::string copy;
    copy = st.font;
    return copy.c_str();
}

void midiStreamPrepareSynth() {
    // Read before the lock is taken, because midiStreamSoundFont locks the same mutex.
    std::string font = midiStreamSoundFont();
    Synth& st = synthState();
    std::lock_guard<std::mutex> lock(st.mutex);
    if (st.state != Synth::None) return;
    // Set under the lock before the thread starts, so that two callers cannot both begin a load.
    st.state = Synth::Loading;
    // FluidSynth's warnings would only clutter the console; its errors still show.
    if (const FluidApi* fl = fluidApi()) {
        fl->setLogFunction(FLUID_WARN, nullptr, nullptr);
        fl->setLogFunction(FLUID_INFO, nullptr, nullptr);
        fl->setLogFunction(FLUID_DBG, nullptr, nullptr);
    }
    std::thread(loadSynth, std::move(font)).detach();
}

const char* midiStreamError() {
    // Describes the last wait for the synthesizer on the calling thread, so ask on the thread
    // whose open failed. The pointer holds until that thread opens again.
    return lastError.c_str();
}
