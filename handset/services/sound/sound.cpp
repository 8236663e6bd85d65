/*
 * Runs the handset's sound devices behind one set of calls that choose the device by media id and
 * answer a negative code when they refuse. Tone sequences are copied into a buffer shared under
 * one mutex with a detached beep thread, which plays the pairs in turn and reports the end. MIDI
 * and MA-3 data goes first into a static buffer through MH_mdaSetData, and MH_mdaPlay hands that
 * buffer to its player, so data has to be set before play. A device that counts as playing refuses
 * new data until it is stopped.
 */
#include "handset/services/sound/sound.h"

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "handset/services/console.h"
#include "handset/services/service_hooks.h"
#include "handset/services/sound/ma3.h"
#include "handset/services/sound/midi_sequencer.h"
#include "port/audio/audio_output.h"
#include "port/audio/midi_stream.h"
#include "port/global_lock.h"

const int32_t kMdaNoteTable[37] = {
    440,  466,  494,  523,  554,  587,  622,  659,  698,  740,  784,  831,  880,
    932,  988,  1046, 1109, 1175, 1244, 1318, 1397, 1480, 1568, 1661, 1760, 1865,
    1975, 2093, 2217, 2349, 2489, 2637, 2794, 2960, 3136, 3322, 3520,
};

namespace {

constexpr int32_t kMediaInfo[7] = {0, 0, 12, 12, 12, 4, 0};
constexpr int32_t kToneCountLimit = 515;

// The tone buffer the beep thread plays: active word, a second word, then the pairs.
struct Tones {
    std::mutex mutex;
    std::condition_variable work;
    int32_t words[2 + 2 * kMdaTonePairs] = {};
    // Index just past the last pair. Pairs start at index 2, so 2 means an empty sequence and
    // three pairs give 8.
    int end = 2;
    int position = 2;
    bool started = false;
    pthread_t thread{};
    std::atomic<uint32_t> ended{0};
};
Tones& tones() {
    // Not deleted, so the detached beep thread can still use the mutex and buffer while the
    // process runs its static destructors.
    static Tones* t = new Tones;
    return *t;
}

// Cleared by MH_mdaStop(1) or a failed play. MH_mdaSequenceDone does not touch it, so a sequence
// that ran out still counts as playing here until it is stopped.
std::atomic<bool> midiPlaying{false};
int32_t toneVolume = 100;
// On the player's 0..127 scale, not in percent: the initial 100 reads back as 78 from
// MH_mdaGetVolume.
uint8_t maVolume = 100;
uint8_t midiData[kMdaDataBytes];
int32_t midiLength = 0;
uint8_t maData[kMdaDataBytes];
int32_t maLength = 0;
std::atomic<uint32_t> sequencesDone{0};

// Codes up to 15 give 200 Hz, 16 is the table's first entry (440) and 52 its last (3520). Above
// that the answer is 0, which the beep thread takes as nothing to play.
int32_t toneFrequency(int32_t code) {
    if (code <= 15) return 200;
    if (code <= 52) return kMdaNoteTable[code - 16];
    return 0;
}

// Posts the end of a tone sequence from a thread of its own, as the window's notifier did.
void notifyToneEnd() {
    std::thread([] {
        // type 1 (the device took the data), media id 0, amount 0
        const int32_t record[3] = {1, 0, 0};
        handsetPostEvent(11, intptr_t(record));
    }).detach();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

void beepThread() {
    Tones& t = tones();
    std::unique_lock<std::mutex> lock(t.mutex);
    for (;;) {
        // Idle until a sequence is put: a wait, not a poll.
        t.work.wait(lock, [&] { return t.words[0] != 0; });
        if (t.position >= t.end) {
            // Marked idle before the lock is dropped: a sequence put during the notification below
            // sets the word again, and the next wait sees it at once. An empty sequence comes
            // straight here too, so it also reports an end.
            t.words[0] = 0;
            t.position = 2;
            lock.unlock();
            osDepPrintf("BeepControlLen == BeepOff\n");
            t.ended.fetch_add(1);
            notifyToneEnd();
            lock.lock();
            continue;
        }
        const int32_t code = t.words[t.position];
        const int32_t ms = std::max(t.words[t.position + 1], 0);
        t.position += 2;
        // A pair with no frequency is passed over at once; its duration is not waited out.
        if (const int32_t hz = toneFrequency(code)) {
            // Started under the lock: a stop either comes first and is seen, or cuts it.
            const uint64_t ticket = audioToneStart(hz, ms);
            // Waiting without the mutex lets stopTones get in and cut the tone. The active word is
            // then 0, so the loop goes back to idle without counting or posting an end.
            lock.unlock();
            audioToneWait(ticket);
            lock.lock();
        }
    }
}

void stopTones() {
    Tones& t = tones();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.words[0] = t.words[1] = 0;
    t.end = t.position = 2;
    audioToneCut();
}

bool isMa3(int32_t id) {
    return id >= 2 && id <= 4;
}

} // namespace

int32_t MH_mdaGetMediaId(const char* type) {
    if (!type) return -16;
    if (std::strcmp(type, "audio/MIDI") == 0) return 1;
    if (std::strcmp(type, "video/mjpeg") == 0) return 5;
    if (std::strcmp(type, "image/jpeg") == 0) return 6;
    // The MA types are known only while the library is bound; otherwise they get the same -16 as
    // an unknown name.
    if (maSoundBound()) {
        if (std::strcmp(type, "Yamaha_MA1") == 0) return 2;
        if (std::strcmp(type, "Yamaha_MA2") == 0) return 3;
        if (std::strcmp(type, "Yamaha_MA3") == 0) return 4;
    }
    return -16;
}

int32_t MH_mdaGetMediaInfo(int32_t id, int32_t* flags) {
    if (id < 0 || id > 6) return -16;
    if (flags) *flags = kMediaInfo[id];
    return 0;
}

int32_t MH_mdaSetData(int32_t id, const uint8_t* data, int32_t length) {
    if (id != 1 && !isMa3(id)) return -16;
    // Length 0 is accepted even with null data and leaves the buffer cleared.
    if (length < 0 || length > kMdaDataBytes || (length > 0 && !data)) return -9;
    if (id == 1) {
        if (midiPlaying) return -8;
        std::memset(midiData, 0, sizeof midiData);
        if (length) std::memcpy(midiData, data, size_t(length));
        midiLength = length;
        return length;
    }
    const int state = maSoundGetState();
    // State 4 is the one MH_mdaPause acts on and 5 the one MH_mdaResume acts on, so a paused set
    // refuses new data as well.
    if (state == 4 || state == 5) return -8;
    std::memset(maData, 0, sizeof maData);
    if (length) std::memcpy(maData, data, size_t(length));
    maLength = length;
    return length;
}

int32_t MH_mdaPlay(int32_t id, int32_t repeat) {
    osDepPrintf("MH_mdaPlay %d\n", repeat & 0xFF);
    if (id == 1) {
        // The sequencer waits for its stream on its own lock, never under the global one.
        if (openMIDIFile(midiData, uint32_t(midiLength)) != 0) {
            midiPlaying = false;
            return -1;
        }
        midiPlaying = true;
        if (midiPlayerPlay() != 0) {
            midiPlaying = false;
            return -1;
        }
        return 0;
    }
    if (!isMa3(id)) return -16;
    {
        OsDepLockGuard lock;
        // A set still loaded from an earlier play goes first, whatever its state.
        maSoundTeardown();
        if (maSoundInit() != 0 || maSoundLoad(maData, uint32_t(maLength)) != 0) return -1;
    }
    // Applied after the load and before the start, so a volume set while nothing was loaded takes
    // effect from the first note.
    maSoundSetVolume(maVolume);
    return maSoundStart(repeat != 0) == 0 ? 0 : -1;
}

int32_t MH_mdaStop(int32_t id) {
    if (id < 0 || id > 4) return -16;
    if (id == 0) {
        stopTones();
        return 0;
    }
    if (id == 1) {
        if (midiPlaying) {
            midiPlayerStop();
            midiPlaying = false;
        }
        return 0;
    }
    const int state = maSoundGetState();
    // Nothing to release in a negative state; the stored volume is kept too, while the path below
    // puts it back to 100.
    if (state < 0) return 0;
    int32_t result = 0;
    {
        OsDepLockGuard lock;
        if (state == 4 || state == 5) {
            if (maSoundStop() != 0) {
                result = -1; // the failed stop has released the set
            } else {
                maSoundClose();
                maSoundDelete();
            }
        }
        // A set that never played (or what a failed close left) is released all the same.
        maSoundTeardown();
    }
    maVolume = 100;
    return result;
}

int32_t MH_mdaGetVolume(int32_t id) {
    if (id < 0 || id > 4) return -16;
    if (id == 0) return toneVolume;
    if (id == 1) return midiPlaying ? int32_t(midiPlayerGetVolume() * 100 / 65535) : 0;
    return maVolume * 100 / 127;
}

int32_t MH_mdaSetVolume(int32_t id, int32_t volume) {
    if (id < 0 || id > 4) return -16;
    if (id == 0) {
        toneVolume = volume;
    } else if (id == 1) {
        if (midiPlaying) {
            // 100 x 655 is the most the 16 bits of a channel hold.
            const uint32_t level = uint32_t(std::clamp(volume, 0, 100)) * 655;
            // The level goes into both 16-bit halves: volume 50 gives 32750, or 0x7FEE, sent as
            // 0x7FEE7FEE.
            midiPlayerSetVolume(level | level << 16);
        }
    } else {
        // Percent to 0..127, rounded down both ways: 50 is stored as 63 and read back as 49. The
        // range tests come first, so the product fits the byte.
        maVolume = volume < 0 ? 0 : volume > 100 ? 127 : uint8_t(volume * 127 / 100);
        if (maSoundGetState() > 1) maSoundSetVolume(maVolume);
    }
    return 0;
}

int32_t MH_mdaPause(int32_t id) {
    if (!isMa3(id)) return -16;
    // In other states this does nothing and still answers 0, as do resume and seek outside state
    // 5.
    return maSoundGetState() == 4 ? maSoundPause() : 0;
}

int32_t MH_mdaResume(int32_t id) {
    if (!isMa3(id)) return -16;
    return maSoundGetState() == 5 ? maSoundRestart() : 0;
}

int32_t MH_mdaSeek(int32_t id, int32_t position) {
    if (!isMa3(id)) return -16;
    return maSoundGetState() == 5 ? maSoundSeek(position) : 0;
}

int32_t MH_mdaPutToneData(const int32_t* codes, const int32_t* durations, int32_t count) {
    // The buffer holds 128 pairs: a longer sequence is cut there.
    if (count < 0 || !codes || !durations) count = 0;
    count = std::min(std::min(count, kToneCountLimit), kMdaTonePairs);
    mdaCreateBeepThread();
    // Stops the old sequence before the buffer is rewritten. The pause that follows holds no lock,
    // so the beep thread can return from the tone just cut.
    MH_mdaStop(0);
    std::this_thread::sleep_for(std::chrono::milliseconds(33));
    Tones& t = tones();
    {
        std::lock_guard<std::mutex> lock(t.mutex);
        // A count of 200 is cut to 128 and gives 258, exactly the size of the array.
        t.end = 2 * count + 2;
        t.words[1] = 0;
        for (int32_t k = 0; k < count; ++k) {
            t.words[2 + 2 * k] = codes[k];
            t.words[3 + 2 * k] = durations[k];
        }
        t.position = 2;
        // Set in the same locked section as the pairs, so the beep thread cannot wake to a
        // half-filled buffer.
        t.words[0] = 1;
    }
    t.work.notify_all();
    return count;
}

int32_t MH_mdaPutFreqToneData(int32_t, int32_t, int32_t, int32_t) {
    return -1;
}

int32_t MH_mdaWriteData(int32_t, const uint8_t*, int32_t) {
    return -16;
}

int32_t MH_mdaReadData(int32_t, uint8_t*, int32_t) {
    return -16;
}

int32_t MH_mdaRecord(int32_t) {
    return -16;
}

int32_t MH_mdaControl(int32_t, int32_t command, int32_t, int32_t) {
    osDepPrintf("MH_mdaControl %d\n", command);
    return -1;
}

void mdaPrepare(int32_t id) {
    if (id == 1) midiStreamPrepareSynth();
}

void MH_mdaSequenceDone() {
    sequencesDone.fetch_add(1);
}

uint32_t mdaSequenceDoneCount() {
    return sequencesDone.load();
}

bool mdaCreateBeepThread() {
    Tones& t = tones();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (t.started) return true;
    try {
        std::thread thread(beepThread);
        // Taken before detach, after which the thread object no longer refers to the thread. The
        // handle stays usable because beepThread does not return.
        t.thread = thread.native_handle();
        thread.detach();
    } catch (const std::system_error&) {
        return false;
    }
    // Set only once the thread exists, so a later call can try again after a failure.
    t.started = true;
    return true;
}

bool mdaBeepThreadCpuClock(int* clock) {
    Tones& t = tones();
    std::lock_guard<std::mutex> lock(t.mutex);
    clockid_t id;
    if (!t.started || pthread_getcpuclockid(t.thread, &id) != 0) return false;
    *clock = int(id);
    return true;
}

uint32_t mdaToneSequencesEnded() {
    return tones().ended.load();
}
