/*
 * Plays one MIDI file at a time by keeping a small set of buffers circulating through a host
 * stream. openMIDIFile copies and indexes the data, midiPlayerPlay fills and queues the buffers
 * and starts the stream, and from then on seqMIDICallback refills each buffer as it returns. When
 * the events run out or a stop is asked for, returning buffers are retired instead, and the last
 * one closes the stream and calls the receiver. The shared sequence is guarded by its own mutex,
 * and its state decides what a returning buffer does, so the state has to be set before the stream
 * call that sends buffers back.
 */
#include "handset/services/sound/midi_sequencer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "handset/services/console.h"
#include "handset/services/sound/smf.h"
#include "port/audio/midi_stream.h"
#include "port/global_lock.h"

namespace {

constexpr int kBufferCount = 4;
constexpr uint32_t kBufferBytes = 1024;
constexpr uint32_t kHeaderBytes = 64; // what the preroll buffer's size counts beside its events
// growPreroll doubles from here to the upper bound: 4096, 8192, 16384, 32768.
constexpr uint32_t kPrerollFirstBytes = 4096;
constexpr uint32_t kPrerollMostBytes = 32768;

enum : uint32_t {
    kSeqFlagEndOfFile = 0x01,
    kSeqFlagStopping = 0x04,
};

// Apart from its construction in midiPlayerCreate, the fields are read and written with mutex
// held. Methods ending in Locked expect the caller to hold it.
struct MidiSequence {
    std::mutex mutex;
    std::condition_variable returned; // a buffer came back
    MidiSequenceEnd receiver = nullptr;
    int state = kSeqNoFile;
    uint32_t lengthTicks = 0;
    uint32_t trackCount = 0;
    int lastError = 0;
    HostMidiBuffer buffers[kBufferCount];
    std::vector<uint8_t> bufferData[kBufferCount];
    // Ring buffers that are not in the stream. The pointers refer to buffers above; the preroll
    // buffer is never put here.
    std::vector<HostMidiBuffer*> freeList;
    HostMidiBuffer preroll;
    std::vector<uint8_t> prerollData;
    uint32_t prerollSize = 0;
    uint32_t stream = 0; // handle; 0 while none is open
    uint32_t division = 0;
    SmfState* smf = nullptr;
    // Buffers now in the stream, the preroll one included: up by one after each successful out,
    // down by one in seqMIDICallback. The waits and the closing of the stream depend on it being
    // exact.
    int queued = 0;
    uint32_t flags = 0;
    uint32_t prerollStart = 0;
    // Exclusive tick limit, kept for the refills in seqMIDICallback. It is 64 bits wide so that a
    // length of UINT32_MAX plus one does not wrap to 0.
    uint64_t prerollEnd = 0;
    // smf reads events and long messages straight out of these bytes, so they must stay unchanged
    // while it is in use.
    std::vector<uint8_t> copy; // the file the reader works on
    const MidiStreamDriver* driver = nullptr;
};

MidiSequence* sequence = nullptr;

const MidiStreamDriver& streams() {
    // The mutex is not recursive and stays held across these calls, so a driver must not run the
    // callback on the calling thread from inside one of them.
    return sequence->driver ? *sequence->driver : hostMidiStreams();
}

bool isPreroll(const HostMidiBuffer* b) {
    return b == &sequence->preroll;
}

void waitAllReturned(std::unique_lock<std::mutex>& lock) {
    // The wait gives up the mutex, which lets seqMIDICallback in to count the buffers down. The
    // state may have changed by the time it returns.
    sequence->returned.wait(lock, [] { return sequence->queued == 0; });
}

// Lock held: with no buffer left in the stream, a stopping or finished sequence closes the
// stream and ends.
void closeWhenIdle() {
    MidiSequence& q = *sequence;
    // Runs after each retired buffer, but acts only on the last. With five buffers out, the first
    // four returns leave here at once and the fifth closes the stream. The file stays open, so it
    // can be played again.
    if (q.queued != 0 || !q.stream) return;
    osDepPrintf("seqMIDICallback: pSeq->hmidi = 0x%x\n", q.stream);
    streams().close(q.stream);
    q.stream = 0;
    q.state = kSeqOpened;
    q.lastError = 0;
    q.flags &= ~kSeqFlagStopping;
    osDepPrintf("seqMIDICallback: pSeq->uState = %d\n", q.state);
    if (q.receiver) q.receiver();
}

// Lock held: a buffer is back for good (stopping, or the file has run out).
void settle(HostMidiBuffer* b) {
    MidiSequence& q = *sequence;
    // Unprepared while the stream handle is still valid, since closeWhenIdle may close the stream
    // and zero it.
    if (!isPreroll(b)) {
        q.freeList.push_back(b);
        streams().unprepare(q.stream, b);
    }
    closeWhenIdle();
}

// The stream hands a buffer back (on its own thread).
void seqMIDICallback(HostMidiBuffer* b, void*) {
    MidiSequence& q = *sequence;
    std::lock_guard<std::mutex> lock(q.mutex);
    q.queued--;
    // A reset only collects the buffers. closeFileLocked or prerollLocked is waiting for them and
    // does the rest, so nothing is refilled, the stream is not closed here and the receiver is not
    // called.
    if (q.state == kSeqResetting) {
        if (!isPreroll(b)) q.freeList.push_back(b);
    } else if (q.state == kSeqStopping || (q.flags & kSeqFlagEndOfFile)) {
        settle(b);
    } else {
        // The preroll buffer is refilled like the others and so joins the ring during play.
        const int r = smfReadEvents(q.smf, b, q.prerollEnd);
        if (r == kSmfOk || r == kSmfEndOfFile) {
            // The buffer is still sent, since it may hold the last events. The flag makes the
            // buffers that return from now on retire.
            if (r == kSmfEndOfFile) q.flags |= kSeqFlagEndOfFile;
            if (streams().out(q.stream, b) == kMidiOk) {
                q.queued++;
            } else {
                // A refill that fails ends the sequence as a stop does: this buffer retires now
                // and the others as they come back.
                q.state = kSeqStopping;
                settle(b);
            }
        } else {
            q.state = kSeqStopping;
            settle(b);
        }
    }
    q.returned.notify_all();
}

int closeFileLocked(std::unique_lock<std::mutex>& lock) {
    MidiSequence& q = *sequence;
    if (q.state != kSeqOpened) return kSeqErrorWrongState;
    // The lock is held from here until the state is kSeqResetting, so no returning buffer can
    // reach the deleted reader.
    smfCloseFile(q.smf);
    q.smf = nullptr;
    osDepPrintf("  seqCloseFile :  pSeq->hmidi = 0x%x\n", q.stream);
    if (q.stream) {
        // Buffers a failed preroll left queued come back first.
        q.state = kSeqResetting;
        streams().reset(q.stream);
        waitAllReturned(lock);
        for (HostMidiBuffer& b : q.buffers) streams().unprepare(q.stream, &b);
        streams().unprepare(q.stream, &q.preroll);
        streams().close(q.stream);
        q.stream = 0;
    }
    q.state = kSeqNoFile;
    return kSeqOk;
}

int stopLocked(std::unique_lock<std::mutex>& lock) {
    MidiSequence& q = *sequence;
    // With nothing playing or paused a stop succeeds at once and leaves the state alone, so
    // openMIDIFile can call it unconditionally.
    if (q.state != kSeqPlaying && q.state != kSeqPaused) {
        q.flags &= ~kSeqFlagStopping;
        return kSeqOk;
    }
    // Set before the stream is stopped, so that the buffers it hands back retire instead of being
    // refilled.
    q.state = kSeqStopping;
    q.flags |= kSeqFlagStopping;
    // Kept for the last message, because closeWhenIdle zeroes q.stream.
    const uint32_t stream = q.stream;
    osDepPrintf("seqStop : 1  hmidi=0x%x\n", stream);
    const int r = streams().stop(stream);
    if (r != kMidiOk) {
        q.lastError = r;
        return kSeqErrorOutput;
    }
    // The last buffer to return normally closes the stream during this wait and puts the state
    // back to kSeqOpened.
    waitAllReturned(lock);
    if (q.state == kSeqStopping) closeWhenIdle(); // nothing was queued to come back
    osDepPrintf("seqStop : 2  hmidi=0x%x\n", stream);
    return kSeqOk;
}

int openImageLocked(const uint8_t* data, uint32_t length) {
    MidiSequence& q = *sequence;
    // A failure leaves the state at kSeqNoFile, with no reader attached.
    if (q.state != kSeqNoFile) return kSeqErrorWrongState;
    const int r = smfOpenImage(data, length, &q.smf);
    if (r != kSmfOk) return smfErrorToMci(r);
    SmfFileInfo info{};
    smfGetFileInfo(q.smf, &info);
    q.division = info.division;
    q.lengthTicks = info.lengthTicks;
    q.trackCount = info.trackCount;
    q.state = kSeqOpened;
    return kSeqOk;
}

bool growPreroll(uint32_t bytes) {
    MidiSequence& q = *sequence;
    try {
        // A size of 4096 gives 4032 bytes of events. The old contents need not survive, because
        // smfSeek writes the buffer from its start again.
        q.prerollData.assign(bytes - kHeaderBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    q.prerollSize = bytes;
    q.preroll.data = q.prerollData.data();
    q.preroll.bufferLength = uint32_t(q.prerollData.size());
    return true;
}

int prerollLocked(std::unique_lock<std::mutex>& lock, uint32_t start, uint64_t end) {
    MidiSequence& q = *sequence;
    if (q.state != kSeqOpened && q.state != kSeqPrerolled) return kSeqErrorWrongState;
    q.prerollStart = start;
    q.prerollEnd = end;
    // A stream left open by an earlier preroll is used again once all its buffers are back.
    if (q.stream) {
        q.state = kSeqResetting;
        streams().reset(q.stream);
        waitAllReturned(lock);
    }
    q.state = kSeqPrerolling;
    q.flags &= ~kSeqFlagEndOfFile;
    // Failing leaves an open stream and its queued buffers as they are; the next preroll or
    // closeFileLocked resets them.
    auto fail = [&](int error) {
        q.state = kSeqOpened;
        q.flags &= ~kSeqFlagStopping;
        return error;
    };
    if (!q.stream) {
        uint32_t handle = 0;
        if (streams().open(&handle, seqMIDICallback, nullptr) != kMidiOk) {
            const char* why = midiStreamError();
            if (*why) osDepPrintf("MIDI output: %s\n", why);
            return fail(kSeqErrorOutput);
        }
        q.stream = handle;
    }
    if (streams().setDivision(q.stream, q.division) != kMidiOk) {
        streams().close(q.stream);
        q.stream = 0;
        return fail(kSeqErrorOutput);
    }
    if (!q.prerollSize && !growPreroll(kPrerollFirstBytes)) return fail(kSeqErrorNoMemory);
    int r;
    // smfSeek rewinds the file itself, so each retry with a larger buffer begins afresh.
    while ((r = smfSeek(q.smf, start, &q.preroll)) == kSmfNoMemory) {
        if (q.prerollSize >= kPrerollMostBytes || !growPreroll(q.prerollSize * 2))
            return fail(kSeqErrorNoMemory);
    }
    if (r != kSmfOk) return fail(smfErrorToMci(r));
    // Queued ahead of the ring buffers, so the tempo, programs and controllers in force at the
    // start arrive before the first events.
    if (streams().prepare(q.stream, &q.preroll) != kMidiOk ||
        streams().out(q.stream, &q.preroll) != kMidiOk)
        return fail(kSeqErrorOutput);
    q.queued++;
    while (!q.freeList.empty()) {
        HostMidiBuffer* b = q.freeList.back();
        q.freeList.pop_back();
        r = smfReadEvents(q.smf, b, end);
        if (r != kSmfOk && r != kSmfEndOfFile) {
            // Put back on failure, otherwise the ring would be one buffer short in every later
            // play.
            q.freeList.push_back(b);
            return fail(smfErrorToMci(r));
        }
        if (streams().prepare(q.stream, b) != kMidiOk || streams().out(q.stream, b) != kMidiOk) {
            q.freeList.push_back(b);
            return fail(kSeqErrorOutput);
        }
        q.queued++;
        // A short file may need fewer than four buffers; the rest stay in the free list.
        if (r == kSmfEndOfFile) {
            q.flags |= kSeqFlagEndOfFile;
            break;
        }
    }
    q.state = kSeqPrerolled;
    return kSeqOk;
}

int startLocked() {
    MidiSequence& q = *sequence;
    if (q.state != kSeqPrerolled) return kSeqErrorWrongState;
    q.state = kSeqPlaying;
    return streams().restart(q.stream) == kMidiOk ? kSeqOk : kSeqErrorOutput;
}

} // namespace

int midiPlayerCreate(MidiSequenceEnd receiver) {
    if (!sequence) {
        // Built completely before it is published in sequence, which the other calls test for
        // null.
        auto* q = new (std::nothrow) MidiSequence;
        if (!q) return -1;
        for (int i = 0; i < kBufferCount; ++i) {
            q->bufferData[i].assign(kBufferBytes, 0);
            q->buffers[i].data = q->bufferData[i].data();
            q->buffers[i].bufferLength = kBufferBytes;
            q->buffers[i].user = uintptr_t(i);
            q->freeList.push_back(&q->buffers[i]);
        }
        sequence = q;
    }
    {
        std::lock_guard<std::mutex> lock(sequence->mutex);
        sequence->receiver = receiver;
    }
    return 0;
}

int openMIDIFile(const uint8_t* data, uint32_t length) {
    if (!sequence) return -1;
    MidiSequence& q = *sequence;
    std::unique_lock<std::mutex> lock(q.mutex);
    if (stopLocked(lock) != kSeqOk) {
        osDepPrintf("MIDI Sequencer Stop Failed!\n");
        return -1;
    }
    osDepPrintf("openMIDIFile:1 uState=%d\n", q.state);
    // Also taken when no file was open yet, so a first open waits 100 ms too. The lock is released
    // for the sleep so that the stream's thread can finish.
    if (q.state != kSeqOpened) {
        lock.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        lock.lock();
    }
    osDepPrintf("openMIDIFile:2 uState=%d\n", q.state);
    // The result is ignored, since with no file open it answers kSeqErrorWrongState and there is
    // nothing to close.
    closeFileLocked(lock);
    try {
        q.copy.assign(data, data + length);
    } catch (const std::bad_alloc&) {
        // An empty copy is refused by smfOpenImage, so running out of memory ends in the same -1
        // as bad data.
        q.copy.clear();
    }
    if (openImageLocked(q.copy.data(), uint32_t(q.copy.size())) != kSeqOk) {
        osDepPrintf("MIDI Sequencer Can not open File! \n");
        return -1;
    }
    return 0;
}

int midiPlayerPlay() {
    if (!sequence) return -1;
    MidiSequence& q = *sequence;
    std::unique_lock<std::mutex> lock(q.mutex);
    if (q.state != kSeqOpened) {
        osDepPrintf("IDM_PLAY: State %u\n", unsigned(q.state));
        return -1;
    }
    // The limit is exclusive: one past the last tick, so the events there are played too.
    if (prerollLocked(lock, 0, uint64_t(q.lengthTicks) + 1) != kSeqOk) {
        osDepPrintf("MIDI Preroll Failed!\n");
        return -1;
    }
    return startLocked() == kSeqOk ? 0 : -1;
}

int midiPlayerStop() {
    return seqStop();
}

uint32_t midiPlayerGetVolume() {
    if (!sequence) return 0;
    std::lock_guard<std::mutex> lock(sequence->mutex);
    uint32_t volume = 0;
    if (!sequence->stream || streams().getVolume(sequence->stream, &volume) != kMidiOk) return 0;
    // The word carries both channels; the mask keeps the low half, so 0x8000FFFF gives 65535.
    return volume & 0xFFFF;
}

int midiPlayerSetVolume(uint32_t volume) {
    if (!sequence) return -1;
    std::lock_guard<std::mutex> lock(sequence->mutex);
    if (!sequence->stream || streams().setVolume(sequence->stream, volume) != kMidiOk) return -1;
    return 0;
}

int seqStop() {
    if (!sequence) return kSeqOk;
    std::unique_lock<std::mutex> lock(sequence->mutex);
    return stopLocked(lock);
}

int midiSequencerState() {
    if (!sequence) return kSeqNoFile;
    std::lock_guard<std::mutex> lock(sequence->mutex);
    return sequence->state;
}

void midiSequencerSetDriver(const MidiStreamDriver* driver) {
    if (!sequence) return;
    std::lock_guard<std::mutex> lock(sequence->mutex);
    // Ignored while a stream is open, because its handle and prepared buffers belong to the driver
    // that made them.
    if (!sequence->stream) sequence->driver = driver;
}
