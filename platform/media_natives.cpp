// Natives of org.kwis.msp.media Player, Clip, Volume and Vibrator, and EventQueue.event2Clip.
// Every clip argument is checked to be a live Clip whose playerID names a device and whose
// ring fields describe its arrays before any of them is used; what is not is refused with an
// exception.
#include <algorithm>

#include "handset/services/lcd.h"
#include "handset/services/sound/sound.h"
#include "handset/services/sound/vibrator.h"
#include "platform/lcdui_natives.h"
#include "platform/media_clip.h"
#include "vm/osdep.h"
#include "vm/program.h"

using namespace lcdui;
using media::ClipView;

namespace {

constexpr uint32_t kMediaRight = 1024;

// The clip argument's device; null (with the exception thrown) when the clip or its device
// is not one.
MediaDevice* clipDevice(Ref clip) {
    if (!clip) {
        throwPreallocated(PRE_NULL_POINTER);
        return nullptr;
    }
    MediaDevice* d = media::isJavaClip(clip) ? media::deviceOf(ClipView::java(clip)) : nullptr;
    if (!d) throwPreallocated(PRE_ILLEGAL_ARGUMENT);
    return d;
}

// The same, with a ring that fits its arrays.
MediaDevice* ringDevice(Ref clip) {
    MediaDevice* d = clipDevice(clip);
    if (d && !ClipView::java(clip).ringValid(*d)) {
        throwPreallocated(PRE_ILLEGAL_ARGUMENT);
        return nullptr;
    }
    return d;
}

void pushBool(bool b) {
    nativePush(b ? 1 : 0);
}

} // namespace

HM_NATIVE(Java_org_kwis_msp_media_Player_play0) {
    NativeArgs a(2, false);
    const Ref clip = a.ref(0);
    const int32_t repeat = a.i(1);
    MediaDevice* d = clipDevice(clip);
    if (!d) return;
    ClipView v = ClipView::java(clip);
    v.set(kClipMagicId, media::nextPlayId());
    d->cOwnerFlag = 0;
    if (d->flags & kMediaByReference) {
        osDepPrintf("yet not support MH_MDAINFO_CALL_BY_REFERENCE !!!\n");
        v.set(kClipMagicId, 0);
        nativePush(0);
        return;
    }
    // Tones start as their data is handed over; the play only takes its id.
    const int32_t r = d->tone ? 0 : MH_mdaPlay(d->mediaId, repeat);
    if (r < 0) v.set(kClipMagicId, 0);
    nativePush(uint32_t(r));
}

HM_NATIVE(Java_org_kwis_msp_media_Player_record0) {
    NativeArgs a(1, false);
    const Ref clip = a.ref(0);
    MediaDevice* d = clipDevice(clip);
    if (!d) return;
    ClipView v = ClipView::java(clip);
    v.set(kClipMagicId, media::nextRecordId());
    const int32_t r = MH_mdaRecord(d->mediaId);
    if (r < 0) v.set(kClipMagicId, 0);
    nativePush(uint32_t(r));
}

HM_NATIVE(Java_org_kwis_msp_media_Player_pause0) {
    NativeArgs a(1, false);
    if (MediaDevice* d = clipDevice(a.ref(0))) nativePush(uint32_t(MH_mdaPause(d->mediaId)));
}

HM_NATIVE(Java_org_kwis_msp_media_Player_resume0) {
    NativeArgs a(1, false);
    if (MediaDevice* d = clipDevice(a.ref(0))) nativePush(uint32_t(MH_mdaResume(d->mediaId)));
}

HM_NATIVE(Java_org_kwis_msp_media_Player_stop0) {
    NativeArgs a(1, false);
    const Ref clip = a.ref(0);
    MediaDevice* d = clipDevice(clip);
    if (!d) return;
    const int32_t r = MH_mdaStop(d->mediaId);
    d->cOwnerFlag = 0;
    ClipView::java(clip).set(kClipMagicId, 0);
    nativePush(uint32_t(r));
}

HM_NATIVE(Java_org_kwis_msp_media_Player_allocPlayer) {
    NativeArgs a(1, false);
    const Ref clip = a.ref(0);
    MediaDevice* d = clipDevice(clip);
    if (!d) return;
    OsDepLockGuard lock;
    if (d->owner || d->cOwner) {
        pushBool(false);
        return;
    }
    d->owner = clip;
    pushBool(true);
}

HM_NATIVE(Java_org_kwis_msp_media_Player_releasePlayer) {
    NativeArgs a(1, false);
    const Ref clip = a.ref(0);
    MediaDevice* d = clipDevice(clip);
    if (!d) return;
    OsDepLockGuard lock;
    // Only the owner lets its device go.
    if (d->owner == clip) d->owner = 0;
}

HM_NATIVE(Java_org_kwis_msp_media_Player_isPlayerOwn) {
    NativeArgs a(1, false);
    const Ref clip = a.ref(0);
    if (MediaDevice* d = clipDevice(clip)) pushBool(d->owner == clip);
}

HM_NATIVE(Java_org_kwis_msp_media_Clip_getPlayerID) {
    NativeArgs a(1, true);
    const Ref name = a.ref(0);
    if (MV_programCheckRight(kMediaRight) != 0) {
        throwNew("java/lang/SecurityException");
        return;
    }
    if (!name) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    char type[128];
    rvk_stringToCString(name, type, sizeof type);
    for (int i = 1; i < mediaDeviceCount(); ++i) {
        const MediaDevice* d = mediaDevice(i);
        if (d->type == type) {
            if (d->mediaId >= 0) mdaPrepare(d->mediaId);
            nativePush(uint32_t(d->mediaId < 0 ? -1 : i));
            return;
        }
    }
    nativePush(uint32_t(-1));
}

HM_NATIVE(Java_org_kwis_msp_media_Clip_getVolume) {
    NativeArgs a(0, true);
    if (MediaDevice* d = clipDevice(a.self())) nativePush(uint32_t(MH_mdaGetVolume(d->mediaId)));
}

HM_NATIVE(Java_org_kwis_msp_media_Clip_setVolume) {
    NativeArgs a(1, true);
    const int32_t volume = a.i(0);
    if (MediaDevice* d = clipDevice(a.self())) pushBool(MH_mdaSetVolume(d->mediaId, volume) >= 0);
}

namespace {

// n entries leave the ring at front (get) or join it at rear (put), under the global lock.
void ringUpdate(bool put) {
    NativeArgs a(1, true);
    const int32_t n = a.i(0);
    const Ref clip = a.self();
    if (!ringDevice(clip)) return;
    OsDepLockGuard lock;
    ClipView v = ClipView::java(clip);
    const int32_t size = v.get(kClipBufLength), left = v.get(kClipLeft);
    if (n < 0 || n > (put ? size - left : left)) {
        throwPreallocated(PRE_ILLEGAL_ARGUMENT);
        return;
    }
    const ClipField position = put ? kClipRear : kClipFront;
    v.set(position, int32_t((int64_t(v.get(position)) + n) % size));
    v.set(kClipLeft, put ? left + n : left - n);
}

} // namespace

HM_NATIVE(Java_org_kwis_msp_media_Clip_atomicGetUpdate) {
    ringUpdate(false);
}

HM_NATIVE(Java_org_kwis_msp_media_Clip_atomicPutUpdate) {
    ringUpdate(true);
}

namespace {

// The clip's ring to its device (write) or recorded data from it (read), under the global
// lock; -1 when the clip does not own its device.
void pump(bool write) {
    NativeArgs a(0, true);
    const Ref clip = a.self();
    MediaDevice* d = ringDevice(clip);
    if (!d) return;
    OsDepLockGuard lock;
    if (d->owner != clip) {
        nativePush(uint32_t(-1));
        return;
    }
    ClipView v = ClipView::java(clip);
    nativePush(uint32_t(write ? media::pumpToDevice(*d, v) : media::pumpFromDevice(*d, v)));
}

} // namespace

HM_NATIVE(Java_org_kwis_msp_media_Clip_mediaWriteData) {
    pump(true);
}

HM_NATIVE(Java_org_kwis_msp_media_Clip_mediaReadData) {
    pump(false);
}

HM_NATIVE(Java_org_kwis_msp_media_Clip_mediaFreeze) {
    NativeArgs a(0, true);
    const Ref clip = a.self();
    MediaDevice* d = clipDevice(clip);
    if (!d) return;
    const bool recording = ClipView::java(clip).get(kClipMagicId) & 1;
    nativePush(uint32_t(recording ? MH_mdaReadData(d->mediaId, nullptr, 0) : -1));
}

HM_NATIVE(Java_org_kwis_msp_media_Clip_control) {
    NativeArgs a(4, true);
    const int32_t device = a.i(0), code = a.i(1);
    const Ref in = a.ref(2), out = a.ref(3);
    const MediaDevice* d = media::deviceAt(device);
    if (!d) {
        throwPreallocated(PRE_ILLEGAL_ARGUMENT);
        return;
    }
    // The int arrays a code reads or writes, at least `need` long.
    auto ints = [](Ref array, uint32_t need) -> int32_t* {
        uint32_t n = 0;
        auto* elements = reinterpret_cast<int32_t*>(primitiveArray(array, kIntArray, &n));
        if (!array) {
            throwPreallocated(PRE_NULL_POINTER);
        } else if (!elements) {
            throwPreallocated(PRE_ILLEGAL_ARGUMENT);
        } else if (n < need) {
            throwPreallocated(PRE_ARRAY_INDEX);
        } else {
            return elements;
        }
        return nullptr;
    };
    if (code < 0x10000000) {
        if (code == 7) media::control7Sent = true;
        if (code == 8) media::control7Sent = false;
        nativePush(uint32_t(MH_mdaControl(d->mediaId, code, 0, 0)));
    } else if (code == 0x10000000) {
        const int32_t* w = ints(in, 4);
        if (!w) return;
        void* r = MH_fbSetOEMDisplayArea(1, w[0], w[1], w[2], w[3]);
        media::oemDisplayAreaSet = true;
        nativePush(uint32_t(reinterpret_cast<uintptr_t>(r)));
    } else if (code == 0x10000001) {
        MH_fbClearOEMDisplayAreaN(1);
        media::oemDisplayAreaSet = false;
        nativePush(0);
    } else if (code == 0x10000002) {
        int32_t* w = ints(out, 2);
        if (!w) return;
        LcdInfo lcd{};
        MH_fbGetLcdInfo(1, &lcd);
        w[0] = lcd.width;
        w[1] = lcd.height;
        nativePush(0);
    } else {
        nativePush(uint32_t(-16));
    }
}

HM_NATIVE(Java_org_kwis_msp_media_Volume_get) {
    nativePush(uint32_t(media::averageVolume()));
}

HM_NATIVE(Java_org_kwis_msp_media_Volume_set) {
    NativeArgs a(1, false);
    media::setEveryVolume(a.i(0));
}

HM_NATIVE(Java_org_kwis_msp_media_Vibrator_on) {
    NativeArgs a(2, false);
    const int32_t first = a.i(0), second = a.i(1);
    if (first >= 0 && second >= 0) MH_vibControl(first, second);
}

HM_NATIVE(Java_org_kwis_msp_lcdui_EventQueue_event2Clip) {
    NativeArgs a(2, false);
    const Ref clip = a.ref(0);
    const int32_t playId = a.i(1);
    // Only a live Clip whose current play is the event's: never an int taken for one, and no
    // clip between plays (play ids are never 0).
    const bool current =
        playId != 0 && media::isJavaClip(clip) && ClipView::java(clip).get(kClipMagicId) == playId;
    nativePush(current ? clip : 0);
}
