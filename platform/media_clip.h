// Inside the media layer (platform/media*.cpp): the two kinds of clip behind one view, the
// device table and the ring pumps.
#pragma once

#include <cstdint>

#include "platform/media.h"

// A C clip: the Java clip's ring fields, and the Clet's callback.
struct CClip {
    int32_t prgID;
    int32_t device;
    Ref ring; // a system byte array of the program
    int32_t bufLength;
    int32_t left;
    int32_t front;
    int32_t rear;
    int32_t waterMarkLength;
    int32_t isNotifyWM;
    int32_t magicID;
    int32_t eventParm;
    MC_ClipCB callback;
    int32_t savedLeft;
    int32_t savedFront;
    int32_t savedRear;
};

namespace media {

// A Java clip by reference, or a C clip. Element pointers are valid until the next
// allocation of the heap.
class ClipView {
public:
    static ClipView java(Ref clip) { return ClipView(clip, nullptr); }
    static ClipView c(CClip* clip) { return ClipView(0, clip); }

    bool isJava() const { return c_ == nullptr; }
    Ref ref() const { return java_; }
    CClip* cClip() const { return c_; }

    int32_t get(ClipField field) const;
    void set(ClipField field, int32_t value);
    // Whether the ring fields describe the clip's arrays for this device: a size above 0,
    // positions inside it, no more held than it has room for, arrays at least that long.
    bool ringValid(const MediaDevice& device) const;
    uint8_t* bytes() const;
    int32_t* ints(ClipField array) const; // tone, hiFreq, lowFreq or duration

private:
    ClipView(Ref java, CClip* c) : java_(java), c_(c) {}
    Ref java_;
    CClip* c_;
};

// Whether the reference names a live org.kwis.msp.media.Clip (or an object of a subclass).
bool isJavaClip(Ref clip);
MediaDevice* deviceAt(int32_t index);
// The clip's device by its playerID; null when none has that index.
MediaDevice* deviceOf(const ClipView& clip);

// Under the global lock. Hands what the ring holds to the device (one handover, in order,
// also when the data wraps): the entries the device took, or its error.
int32_t pumpToDevice(MediaDevice& device, ClipView& clip);
// Takes recorded data from the device into the ring: the bytes taken, or the error.
int32_t pumpFromDevice(MediaDevice& device, ClipView& clip);

int32_t nextPlayId();
int32_t nextRecordId();

// Volume.get and MC_mdaGetVolume: the average over devices 1..N that answer (0 when none
// does); Volume.set and MC_mdaSetVolume: every one of them.
int32_t averageVolume();
void setEveryVolume(int32_t volume);

// Set by Clip.control, undone when the program ends.
extern bool oemDisplayAreaSet;
extern bool control7Sent;

} // namespace media
