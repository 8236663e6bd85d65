/*
 * Moves media data between clip rings and handset devices and tracks who owns each device. Records
 * from the handset enter through mediaHandleEvent, wait in a small queue and are worked off by
 * mediaServeEvents on the VM thread, which pumps the Java owner's ring and posts status events to
 * its program. The MC_ functions drive C clips directly and report through the clip's callback.
 * Both kinds of clip go through ClipView, so the two pumps serve either. Device table, C clip
 * list, queue and id counter are shared state; mediaInitDevices has to run first, since the table
 * is empty and the Clip class unknown until then.
 */
#include "platform/media.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "handset/services/config.h"
#include "handset/services/lcd.h"
#include "handset/services/sound/sound.h"
#include "handset/services/sound/vibrator.h"
#include "platform/event_queue.h"
#include "platform/lcdui_objects.h"
#include "platform/media_clip.h"
#include "vm/async.h"
#include "vm/class_table.h"
#include "vm/gc.h"
#include "vm/heap.h"
#include "vm/osdep.h"
#include "vm/program.h"
#include "vm/resolve.h"

namespace media {
bool oemDisplayAreaSet = false;
bool control7Sent = false;
} // namespace media

namespace {

using media::ClipView;

// MC_mdaClipCreate returns null once this many C clips exist; freeing one or ending its program
// makes room.
constexpr size_t kMaxCClips = 256;

ClassSlot* clipClass = nullptr; // the image's Clip, looked up at boot
constexpr int kPendingRecords = 32;

// Pointers into this vector are handed out by deviceAt. They hold until the next mediaInitDevices,
// the one place that adds or removes entries.
std::vector<MediaDevice> devices;
// The unique_ptr keeps a record's address fixed while the vector grows or shrinks, which matters
// because that address is the Clet's handle.
std::vector<std::unique_ptr<CClip>> cClips;
// Shared by plays and records: play ids are even, record ids odd, and neither is ever 0, the value
// for no current play.
int32_t playIdCounter = 0;

// Handset records waiting for the VM thread. Guarded by the global lock.
struct MediaRecord {
    int32_t type, mediaId, amount;
};
MediaRecord pending[kPendingRecords];
int pendingCount = 0;

// Compares addresses without following the handle, so a stale or made-up one gives null instead of
// a read through it.
CClip* findCClip(MCMediaClip* clip) {
    if (!clip) return nullptr;
    for (const auto& c : cClips) {
        if (reinterpret_cast<MCMediaClip*>(c.get()) == clip) return c.get();
    }
    return nullptr;
}

// The clip, its device and a ring that fits; null when any of them is not.
CClip* usableCClip(MCMediaClip* clip, MediaDevice** device) {
    CClip* c = findCClip(clip);
    if (!c) return nullptr;
    ClipView v = ClipView::c(c);
    MediaDevice* d = media::deviceOf(v);
    if (!d || !v.ringValid(*d)) return nullptr;
    *device = d;
    return c;
}

bool hasOwner(const MediaDevice& d) {
    return d.owner != 0 || d.cOwner != nullptr;
}

// Needs a Java owner: the view reads d.owner even if it is 0. The clip's current play id goes into
// the event, and event2Clip compares such an id with the clip's own to turn away events of an
// earlier play.
void postToOwner(const MediaDevice& d, int32_t status) {
    ClipView clip = ClipView::java(d.owner);
    MN_postClipEvent(clip.get(kClipPrgId), MEDIA_EVENT, int32_t(d.owner), status,
                     clip.get(kClipMagicId));
}

// Under the global lock, on the VM thread.
void handleRecord(const MediaRecord& r) {
    MediaDevice* d = nullptr;
    for (MediaDevice& candidate : devices) {
        if (candidate.mediaId == r.mediaId) {
            d = &candidate;
            break;
        }
    }
    // A device owned by a C clip has owner 0, so its records end here; C clips hear of their state
    // through their callback instead.
    if (!d || r.type < 0 || r.type > 4 || !d->owner || !media::isJavaClip(d->owner)) return;
    ClipView clip = ClipView::java(d->owner);
    if (!clip.ringValid(*d)) return;
    const int32_t length = clip.get(kClipBufLength);
    const int32_t mark = clip.get(kClipWaterMark);
    if (r.type == 0 || r.type == 1) {
        int32_t parm = r.amount;
        // A push device is refilled before the water mark test, so the test sees what is left
        // after the refill. With an amount of 100 and 60 entries taken, the event parameter
        // becomes 40; after a failed pump it stays 100.
        if (d->flags & kMediaPush) {
            const int32_t n = media::pumpToDevice(*d, clip);
            if (n < 0) {
                postToOwner(*d, kPlayError);
            } else {
                parm = r.amount - n;
            }
        }
        clip.set(kClipEventParm, parm);
        // Fires when the held data has fallen to length minus mark: with length 1000 and mark 800,
        // at 200 entries or fewer. The flag then holds back repeats until it is reset. The
        // subtraction is 64-bit because ringValid does not check the mark, and a negative one
        // could overflow.
        if (!clip.get(kClipIsNotifyWM) && int64_t(length) - mark >= clip.get(kClipLeft)) {
            postToOwner(*d, kPlayEndOfData);
            clip.set(kClipIsNotifyWM, 1);
        }
    } else if (r.type == 2) {
        int32_t parm = r.amount;
        // A pull device is emptied into the ring first, so the test below counts the bytes just
        // recorded.
        if (d->flags & kMediaPull) {
            const int32_t n = media::pumpFromDevice(*d, clip);
            if (n < 0) {
                postToOwner(*d, kPlayError);
            } else {
                parm = r.amount - n;
            }
        }
        clip.set(kClipEventParm, parm);
        // Recording measures the mark from the other side: with a mark of 800 the owner is told
        // once 800 or more bytes are held.
        if (!clip.get(kClipIsNotifyWM) && clip.get(kClipLeft) >= mark) {
            postToOwner(*d, kPlayFullOfData);
            clip.set(kClipIsNotifyWM, 1);
        }
    } else {
        // Types 3 and 4 end up here; other values were turned away at the top.
        postToOwner(*d, kPlayError);
    }
}

// The owner is cleared after the handset has stopped, so the device still counts as taken while
// the stop runs.
void stopDevice(MediaDevice& d) {
    MH_mdaStop(d.mediaId);
    OsDepLockGuard lock;
    d.owner = 0;
    d.cOwner = nullptr;
    d.cOwnerFlag = 0;
}

} // namespace

// The view -----------------------------------------------------------------------------------

namespace media {

int32_t ClipView::get(ClipField f) const {
    // Fields of a Java clip are read straight from the object at the enum's byte offset, without a
    // check here; callers establish with isJavaClip that the reference is a clip.
    if (isJava()) return int32_t(fieldWord(java_, f));
    switch (f) {
    case kClipPrgId: return c_->prgID;
    case kClipPlayerId: return c_->device;
    case kClipBufLength: return c_->bufLength;
    case kClipLeft: return c_->left;
    case kClipFront: return c_->front;
    case kClipRear: return c_->rear;
    case kClipWaterMark: return c_->waterMarkLength;
    case kClipIsNotifyWM: return c_->isNotifyWM;
    case kClipMagicId: return c_->magicID;
    case kClipEventParm: return c_->eventParm;
    // The array fields and others without a C counterpart read as 0.
    default: return 0;
    }
}

void ClipView::set(ClipField f, int32_t v) {
    if (isJava()) {
        fieldWord(java_, f) = uint32_t(v);
        return;
    }
    switch (f) {
    case kClipLeft: c_->left = v; break;
    case kClipFront: c_->front = v; break;
    case kClipRear: c_->rear = v; break;
    case kClipWaterMark: c_->waterMarkLength = v; break;
    case kClipIsNotifyWM: c_->isNotifyWM = v; break;
    case kClipMagicId: c_->magicID = v; break;
    case kClipEventParm: c_->eventParm = v; break;
    // Program, device and buffer length of a C clip are fixed at creation; a write to them is
    // dropped.
    default: break;
    }
}

// The pumps and the MC_ calls that touch ring data rely on this check, because they index the
// arrays with these fields without testing again. Front and rear must lie below size, while left
// may equal it for a full ring.
bool ClipView::ringValid(const MediaDevice& d) const {
    const int32_t size = get(kClipBufLength), left = get(kClipLeft);
    const int32_t front = get(kClipFront), rear = get(kClipRear);
    if (size <= 0 || left < 0 || left > size || front < 0 || front >= size || rear < 0 ||
        rear >= size) {
        return false;
    }
    uint32_t n = 0;
    if (!isJava())
        return lcdui::primitiveArray(c_->ring, lcdui::kByteArray, &n) && n >= uint32_t(size);
    if (!d.tone) {
        return lcdui::primitiveArray(fieldWord(java_, kClipBuf), lcdui::kByteArray, &n) &&
               n >= uint32_t(size);
    }
    auto holds = [&](ClipField array) {
        uint32_t length = 0;
        return lcdui::primitiveArray(fieldWord(java_, array), lcdui::kIntArray, &length) &&
               length >= uint32_t(size);
    };
    // A tone clip with a code array needs codes and durations; one without needs both frequency
    // arrays and durations.
    if (fieldWord(java_, kClipTone)) return holds(kClipTone) && holds(kClipDuration);
    return holds(kClipHiFreq) && holds(kClipLowFreq) && holds(kClipDuration);
}

// The array length is dropped, so call ringValid first; indexing below the ring size is covered by
// that check alone.
uint8_t* ClipView::bytes() const {
    uint32_t n;
    return lcdui::primitiveArray(isJava() ? fieldWord(java_, kClipBuf) : c_->ring,
                                 lcdui::kByteArray, &n);
}

int32_t* ClipView::ints(ClipField array) const {
    if (!isJava()) return nullptr;
    uint32_t n;
    return reinterpret_cast<int32_t*>(
        lcdui::primitiveArray(fieldWord(java_, array), lcdui::kIntArray, &n));
}

// Checks from the outside in: a live object, an instance, of Clip or a subclass, and large enough
// for the header word plus the declared fields. The class test is skipped with false while the
// Clip class has not been found.
bool isJavaClip(Ref clip) {
    uint32_t* body = liveBody(clip);
    if (!clipClass || !body || headerKind(body[0]) != KIND_INSTANCE) return false;
    ClassSlot* actual = classAt(headerClassIndex(body[0]));
    return (actual == clipClass || rvk_isAssignable(clipClass, actual)) &&
           arenaRefValid(clip, 4 + kClipFieldBytes);
}

// The sign is tested before the cast, since -1 as size_t would become a huge index.
MediaDevice* deviceAt(int32_t index) {
    return index >= 0 && size_t(index) < devices.size() ? &devices[size_t(index)] : nullptr;
}

MediaDevice* deviceOf(const ClipView& clip) {
    return deviceAt(clip.get(kClipPlayerId));
}

namespace {

// Hands n contiguous entries to the device: bytes, or tone codes and durations (a clip without
// codes holds frequency pairs, which the handset does not play).
int32_t handOver(const MediaDevice& d, const uint8_t* bytes, const int32_t* codes,
                 const int32_t* durations, int32_t n) {
    if (!d.tone) return MH_mdaSetData(d.mediaId, bytes, n);
    if (codes) return MH_mdaPutToneData(codes, durations, n);
    return MH_mdaPutFreqToneData(0, 0, 0, n);
}

} // namespace

// Returns 0 for an empty ring without calling the device. Front and left move by what the device
// took, so entries it refused stay for the next pump.
int32_t pumpToDevice(MediaDevice& d, ClipView& clip) {
    if (!clip.ringValid(d)) return -1;
    const int32_t left = clip.get(kClipLeft);
    if (left < 1) return 0;
    const int32_t size = clip.get(kClipBufLength), front = clip.get(kClipFront);
    const int32_t* codes = d.tone ? clip.ints(kClipTone) : nullptr;
    const int32_t* durations = d.tone ? clip.ints(kClipDuration) : nullptr;
    const uint8_t* bytes = d.tone ? nullptr : clip.bytes();
    int32_t took;
    // The data lies in one piece when it ends at or before the end of the ring, and can be passed
    // in place.
    if (size - front >= left) {
        took = handOver(d, bytes ? bytes + front : nullptr, codes ? codes + front : nullptr,
                        durations ? durations + front : nullptr, left);
    } else {
        // The data wraps: both parts go over in one handover, so the second cannot replace
        // the first.
        const int32_t first = size - front;
        // With size 10, front 7 and left 5, first is 3: entries 7 to 9 are copied, then 0 and 1,
        // giving five in playing order.
        std::vector<uint8_t> joinedBytes;
        std::vector<int32_t> joinedCodes, joinedDurations;
        if (bytes) {
            joinedBytes.assign(bytes + front, bytes + size);
            joinedBytes.insert(joinedBytes.end(), bytes, bytes + (left - first));
        }
        // Durations are joined only along with codes; for frequency pairs handOver passes neither
        // array on.
        if (codes) {
            joinedCodes.assign(codes + front, codes + size);
            joinedCodes.insert(joinedCodes.end(), codes, codes + (left - first));
            joinedDurations.assign(durations + front, durations + size);
            joinedDurations.insert(joinedDurations.end(), durations, durations + (left - first));
        }
        took =
            handOver(d, bytes ? joinedBytes.data() : nullptr, codes ? joinedCodes.data() : nullptr,
                     codes ? joinedDurations.data() : nullptr, left);
    }
    if (took < 0) return took;
    // A device that reports more than it was offered must not drive left below 0.
    took = std::min(took, left);
    clip.set(kClipLeft, left - took);
    // Continuing the example, front 7 plus 5 taken is 12, which wraps to 2. The sum is 64-bit so
    // that it cannot overflow on a very large ring.
    clip.set(kClipFront, int32_t((int64_t(front) + took) % size));
    return took;
}

// Tone devices are refused, as recorded data is bytes and a tone clip's ring holds ints.
int32_t pumpFromDevice(MediaDevice& d, ClipView& clip) {
    if (!clip.ringValid(d) || d.tone) return -1;
    const int32_t size = clip.get(kClipBufLength), front = clip.get(kClipFront);
    int32_t left = clip.get(kClipLeft), rear = clip.get(kClipRear);
    // Front equals rear both in an empty and in a full ring; leaving here when full means equality
    // below can only mean empty.
    if (left >= size) return 0;
    // The free room runs from rear to the end of the ring, or to front when front lies after
    // it; then, having reached the end, from the start to front.
    int32_t total = 0;
    // With size 10, front 4, rear 7 and left 3, the first part has room for 3 bytes at 7 to 9. If
    // they all arrive, rear wraps to 0 and the second part has room for 4, up to front.
    int32_t room = front > rear ? front - rear : size - rear;
    for (int part = 0; part < 2 && room > 0; ++part) {
        const int32_t n = MH_mdaReadData(d.mediaId, clip.bytes() + rear, room);
        // An error in the second part does not hide the bytes of the first, which are already in
        // the ring; their count is returned.
        if (n < 0) return total > 0 ? total : n;
        const int32_t got = std::min(n, room);
        left += got;
        rear = int32_t((int64_t(rear) + got) % size);
        total += got;
        clip.set(kClipLeft, left);
        clip.set(kClipRear, rear);
        // A short read means the device has no more for now, and a rear other than 0 means the
        // room ended at front, not at the end of the ring.
        if (got < room || rear != 0) break;
        room = std::min(front, size - left);
    }
    return total;
}

// Setting the low bit and adding 1 gives the next even number: 4 and 5 both lead to 6. Past
// INT32_MAX it starts again at 2, which skips 0.
int32_t nextPlayId() {
    const int64_t next = (int64_t(playIdCounter) | 1) + 1;
    playIdCounter = next > INT32_MAX ? 2 : int32_t(next);
    return playIdCounter;
}

// Gives the next odd number: 4 leads to 5, and 5 to 7. Past INT32_MAX it starts again at 1.
// Clip.mediaFreeze reads the low bit to tell a recording from a play.
int32_t nextRecordId() {
    const int64_t next = int64_t(playIdCounter) + ((playIdCounter & 1) ? 2 : 1);
    playIdCounter = next > INT32_MAX ? 1 : int32_t(next);
    return playIdCounter;
}

} // namespace media

// Set-up, clean-up, events ---------------------------------------------------------------------

void mediaInitDevices() {
    // Devices still in use from before are stopped while the old table holds their ids; the clear
    // below forgets them.
    for (MediaDevice& d : devices) {
        if (hasOwner(d)) MH_mdaStop(d.mediaId);
    }
    OsDepLockGuard lock;
    playIdCounter = 0;
    media::oemDisplayAreaSet = false;
    media::control7Sent = false;
    cClips.clear();
    pendingCount = 0;
    devices.clear();
    int32_t flags = 0;
    MH_mdaGetMediaInfo(0, &flags);
    // The tone device takes index 0, which is why loops over the configured devices start at 1.
    devices.push_back(MediaDevice{0, "audio/TONE", flags, true, 0, nullptr, 0});
    char names[512] = {};
    if (MH_sysGetProperty("MEDIADEVICES", names, sizeof names) < 0) names[0] = 0;
    names[sizeof names - 1] = 0;
    // Splits at commas: "a,b" gives two devices, "a,,b" adds one with an empty name between them,
    // and a trailing comma adds none.
    for (const char* p = names; *p;) {
        const char* comma = std::strchr(p, ',');
        const size_t n = comma ? size_t(comma - p) : std::strlen(p);
        std::string name(p, n);
        const int32_t id = MH_mdaGetMediaId(name.c_str());
        // Reset for each name, so a device the handset does not know gets no flags from the one
        // before it. Such a device keeps its place in the table with its negative id.
        flags = 0;
        if (id >= 0) MH_mdaGetMediaInfo(id, &flags);
        devices.push_back(MediaDevice{id, name, flags, false, 0, nullptr, 0});
        p += n + (comma ? 1 : 0);
    }
    clipClass = findImageClass("org/kwis/msp/media/Clip");
    // The current handlers are fetched first and one entry replaced, which leaves those of other
    // subsystems in place.
    AsyncHandlers handlers = asyncHandlers();
    handlers.media = mediaServeEvents;
    asyncSetHandlers(handlers);
    gcAddRootMarker(markMediaRoots);
}

void mediaProgramCleanup(int programIndex) {
    if (media::oemDisplayAreaSet) {
        MH_fbClearOEMDisplayAreaN(1);
        media::oemDisplayAreaSet = false;
    }
    // Clip.control sets this flag on code 7 and clears it on code 8, so 8 is sent here only if a 7
    // is still open.
    if (media::control7Sent) {
        MH_mdaControl(0, 8, 0, 0);
        media::control7Sent = false;
    }
    for (MediaDevice& d : devices) {
        // The owner is checked to be a live Clip before its program id is read from the object.
        const bool javaOwner = d.owner && media::isJavaClip(d.owner) &&
                               ClipView::java(d.owner).get(kClipPrgId) == programIndex;
        const bool cOwner = d.cOwner && d.cOwner->prgID == programIndex;
        if (javaOwner || cOwner) stopDevice(d);
    }
    // The C clips go after the loop above, which reads their program ids through cOwner and frees
    // their devices; the other order would leave cOwner pointing at destroyed records.
    OsDepLockGuard lock;
    std::erase_if(cClips, [&](const auto& c) { return c->prgID == programIndex; });
}

// C owners need no mark: their records live in cClips, outside the collected heap.
void markMediaRoots() {
    for (const MediaDevice& d : devices) {
        if (d.owner) rvk_gcMarkRoot(d.owner);
    }
}

void mediaHandleEvent(intptr_t record) {
    if (!record) return;
    const auto* words = reinterpret_cast<const int32_t*>(record);
    {
        OsDepLockGuard lock;
        // When 32 records wait, the new one is logged and dropped; those already queued keep their
        // order.
        if (pendingCount == kPendingRecords) {
            osDepPrintf("media event %d of device %d lost\n", words[0], words[1]);
            return;
        }
        pending[pendingCount++] = MediaRecord{words[0], words[1], words[2]};
    }
    // One post goes out per queued record, yet one call of mediaServeEvents drains them all, so a
    // later one may find the queue empty.
    MN_asyncPost(kAsyncMedia, 1, 0);
}

void mediaServeEvents() {
    // The lock is held through the loop and the reset, so no other thread can add a record that
    // the reset would then discard.
    OsDepLockGuard lock;
    for (int i = 0; i < pendingCount; ++i) handleRecord(pending[i]);
    pendingCount = 0;
}

int mediaDeviceCount() {
    return int(devices.size());
}

const MediaDevice* mediaDevice(int index) {
    return media::deviceAt(index);
}

// The applet table's media group ----------------------------------------------------------------

MCMediaClip* MC_mdaClipCreate(const char* type, int32_t ringSize, MC_ClipCB callback) {
    ProgramRecord* p = currentProgram();
    if (!type || ringSize <= 0 || !p || cClips.size() >= kMaxCClips) return nullptr;
    // The search starts after the tone device, so a C clip cannot be created for "audio/TONE".
    int32_t device = -1;
    for (size_t i = 1; i < devices.size(); ++i) {
        if (devices[i].type == type) {
            device = int32_t(i);
            break;
        }
    }
    if (device < 0) return nullptr;
    mdaPrepare(devices[size_t(device)].mediaId);
    // The ring is allocated for the calling program and stays with the clip until MC_mdaClipFree
    // releases it.
    const Ref ring = rvk_allocSysBytes(uint32_t(ringSize), programIndex(p));
    if (!ring) return nullptr;
    auto c = std::make_unique<CClip>();
    *c = CClip{programIndex(p), device, ring, ringSize, 0, 0, 0, 0, 0, 0, 0, callback, 0, 0, 0};
    OsDepLockGuard lock;
    cClips.push_back(std::move(c));
    return reinterpret_cast<MCMediaClip*>(cClips.back().get());
}

int32_t MC_mdaClipFree(MCMediaClip* clip) {
    CClip* c = findCClip(clip);
    if (!c) return -9;
    // A clip that is playing is refused with -8, since the device's cOwner would otherwise point
    // at a destroyed record. Stop it first.
    if (MediaDevice* d = media::deviceAt(c->device); d && d->cOwner == c) return -8;
    // The ring is released only while its reference still names a live object.
    if (liveBody(c->ring)) rvk_releaseSysObject(c->ring);
    OsDepLockGuard lock;
    std::erase_if(cClips, [&](const auto& e) { return e.get() == c; });
    return 0;
}

int32_t MC_mdaClipSetNotifyLevel(MCMediaClip* clip, int32_t percent) {
    CClip* c = findCClip(clip);
    if (!c || percent < 0 || percent > 100) return -9;
    // For a ring of 1000 bytes, 25 percent gives 250, rounded down. The product is 64-bit so a
    // large ring cannot overflow it.
    c->waterMarkLength = int32_t(int64_t(percent) * c->bufLength / 100);
    return c->waterMarkLength;
}

int32_t MC_mdaClipGetType(MCMediaClip* clip, char* buffer, int32_t size) {
    CClip* c = findCClip(clip);
    const MediaDevice* d = c ? media::deviceAt(c->device) : nullptr;
    if (!d || !buffer) return -9;
    // The terminating zero needs room too: a type of 9 characters needs a buffer of 10, and a
    // smaller one gets -18 and is left untouched.
    if (int64_t(size) < int64_t(d->type.size()) + 1) return -18;
    std::memcpy(buffer, d->type.c_str(), d->type.size() + 1);
    return 0;
}

int32_t MC_mdaClipPutData(MCMediaClip* clip, const void* data, int32_t length) {
    MediaDevice* d = nullptr;
    CClip* c = usableCClip(clip, &d);
    if (!c || length < 0 || (length > 0 && !data)) return -9;
    OsDepLockGuard lock;
    uint8_t* ring = ClipView::c(c).bytes();
    // Takes no more than the free room, so the return value can be less than length, down to 0 for
    // a full ring; the caller has to offer the rest again.
    const int32_t n = std::min(length, c->bufLength - c->left);
    // With a ring of 10, rear 8, left 3 and 5 bytes to put, 2 go to the end and 3 to the start;
    // rear becomes 3 and left 8.
    const int32_t first = std::min(n, c->bufLength - c->rear);
    const auto* from = static_cast<const uint8_t*>(data);
    std::memcpy(ring + c->rear, from, size_t(first));
    std::memcpy(ring, from + first, size_t(n - first));
    c->rear = int32_t((int64_t(c->rear) + n) % c->bufLength);
    c->left += n;
    return n;
}

int32_t MC_mdaClipPutToneData(MCMediaClip*, const void*, int32_t) {
    osDepPrintf("not support : MC_mdaClipPutToneData\n");
    return -1;
}

int32_t MC_mdaClipPutFreqToneData(MCMediaClip*, const void*, int32_t) {
    osDepPrintf("not support : MC_mdaClipPutFreqToneData\n");
    return -1;
}

int32_t MC_mdaClipReserved(void) {
    return 0;
}

int32_t MC_mdaClipGetDataSize(MCMediaClip* clip) {
    CClip* c = findCClip(clip);
    return c ? c->left : -9;
}

int32_t MC_mdaClipClearData(MCMediaClip* clip) {
    CClip* c = findCClip(clip);
    if (!c) return -9;
    OsDepLockGuard lock;
    // The positions saved by MC_mdaPlay are not touched, so MC_mdaStop still returns the ring to
    // those.
    c->left = c->front = c->rear = 0;
    return 0;
}

int32_t MC_mdaPlay(MCMediaClip* clip, int32_t repeat) {
    osDepPrintf("[W] MC_mdaPlay\n");
    MediaDevice* d = nullptr;
    CClip* c = usableCClip(clip, &d);
    if (!c) return -9;
    // A clip already playing gets -1, while a device held by another clip, C or Java, gives -8.
    if (d->cOwner == c) return -1;
    if (hasOwner(*d)) return -8;
    d->cOwnerFlag = 1;
    // Saved before the pump below uses up the ring; a failed start and MC_mdaStop both go back to
    // these positions, so the same data can be played again.
    c->savedLeft = c->left;
    c->savedFront = c->front;
    c->savedRear = c->rear;
    d->cOwner = c;
    int32_t r;
    {
        OsDepLockGuard lock;
        c->isNotifyWM = 0;
        ClipView v = ClipView::c(c);
        // The first data has to reach the device before it is told to play.
        media::pumpToDevice(*d, v);
    }
    r = MH_mdaPlay(d->mediaId, repeat);
    if (r < 0) {
        osDepPrintf("sound info error1!!!\n");
        // A play that did not start holds nothing: the ring as it was, the device free.
        OsDepLockGuard lock;
        c->left = c->savedLeft;
        c->front = c->savedFront;
        c->rear = c->savedRear;
        d->cOwner = nullptr;
        d->cOwnerFlag = 0;
        return r;
    }
    // The callback runs inside this call with the lock released, after the device has its new
    // owner.
    if (c->callback) c->callback(clip, kPlayStart);
    return 0;
}

namespace {

int32_t pauseOrResume(MCMediaClip* clip, bool pause) {
    osDepPrintf(pause ? "[W] MC_mdaPause\n" : "[W] MC_mdaResume\n");
    MediaDevice* d = nullptr;
    CClip* c = usableCClip(clip, &d);
    if (!c) return -9;
    if (d->cOwner != c) return -1;
    // The device flags decide before the handset is asked; without kMediaPauses the answer is -16.
    if (!(d->flags & kMediaPauses)) return -16;
    c->isNotifyWM = 1;
    const int32_t r = pause ? MH_mdaPause(d->mediaId) : MH_mdaResume(d->mediaId);
    if (r >= 0 && c->callback) c->callback(clip, pause ? kPlayPause : kPlayResume);
    return r;
}

int32_t averageVolume() {
    int64_t sum = 0;
    int32_t count = 0;
    for (size_t i = 1; i < devices.size(); ++i) {
        const int32_t v = MH_mdaGetVolume(devices[i].mediaId);
        // Devices that answer with an error count neither in the sum nor in the divisor: 40, -1
        // and 61 average to 50.
        if (v >= 0) {
            sum += v;
            count++;
        }
    }
    return count ? int32_t(sum / count) : 0;
}

void setEveryVolume(int32_t volume) {
    for (size_t i = 1; i < devices.size(); ++i) MH_mdaSetVolume(devices[i].mediaId, volume);
}

} // namespace

int32_t MC_mdaPause(MCMediaClip* clip) {
    return pauseOrResume(clip, true);
}

int32_t MC_mdaResume(MCMediaClip* clip) {
    return pauseOrResume(clip, false);
}

int32_t MC_mdaStop(MCMediaClip* clip) {
    osDepPrintf("[W] MC_mdaStop\n");
    // Looks the clip up without the ring check, so a clip whose ring no longer passes it can still
    // be stopped.
    CClip* c = findCClip(clip);
    MediaDevice* d = c ? media::deviceAt(c->device) : nullptr;
    if (!d) return -9;
    if (d->cOwner != c) return -1;
    {
        OsDepLockGuard lock;
        c->left = c->savedLeft;
        c->front = c->savedFront;
        c->rear = c->savedRear;
        d->cOwnerFlag = 0;
    }
    MH_mdaStop(d->mediaId);
    {
        OsDepLockGuard lock;
        // Cleared after the handset stop, so MC_mdaPlay and Player.allocPlayer find the device
        // taken until then.
        d->cOwner = nullptr;
    }
    if (c->callback) c->callback(clip, kPlayStop);
    return 0;
}

int32_t MC_mdaNotSupported(void) {
    return -16;
}

int32_t MC_mdaGetVolume(void) {
    return averageVolume();
}

int32_t MC_mdaSetVolume(int32_t volume) {
    setEveryVolume(volume);
    return 0;
}

int32_t MC_mdaVibrate(int32_t first, int32_t second) {
    if (first < 0 || second < 0) return -9;
    MH_vibControl(first, second);
    return 0;
}

namespace media {

int32_t averageVolume() {
    // The leading colons pick the function at file scope; without them this would call itself
    // without end.
    return ::averageVolume();
}

void setEveryVolume(int32_t volume) {
    ::setEveryVolume(volume);
}

} // namespace media
