// Media devices, clips and players. The device table is built at every boot: device 0
// "audio/TONE" and one device per name of the configuration key MEDIADEVICES. A clip (a Java
// org.kwis.msp.media.Clip, or a C clip of the applet table) owns at most one device at a time
// and holds the ring its device drains; handset event 11 reports what a device did with it,
// and the owner hears of it through MEDIA_EVENT records. C clips are records of ours that a
// Clet knows only by their opaque MCMediaClip address, checked on every call; no event word
// ever carries an address.
#pragma once

#include <cstdint>
#include <string>

#include "clet.h"
#include "vm/object.h"

// MH_MDAINFO flags of a device.
enum : int32_t {
    kMediaPush = 0x01,        // clip data is handed over on every media event
    kMediaByReference = 0x02, // not supported
    kMediaPauses = 0x04,      // can pause and resume
    kMediaPull = 0x10,        // recorded data is taken from the device
};

// PlayListener's status words.
enum : int32_t {
    kPlayError = -1,
    kPlayEndOfData = 1,
    kPlayStart = 2,
    kPlayStop = 3,
    kPlayPause = 4,
    kPlayResume = 5,
    kPlayRecord = 6,
    kPlayFullOfData = 7,
};

struct CClip;

struct MediaDevice {
    int32_t mediaId; // the handset's id; -16 for a name it does not know
    std::string type;
    int32_t flags;
    bool tone;          // hands (code, duration) pairs over rather than bytes
    Ref owner;          // the Java clip that owns it, 0 none
    CClip* cOwner;      // the C clip that owns it, null none
    int32_t cOwnerFlag; // 1 while a C clip owns it
};

// The org.kwis.msp.media.Clip fields, as byte offsets after the header (the class declares
// them in this order; tests hold the class image to it).
enum ClipField : uint32_t {
    kClipPrgId = 0,
    kClipPlayerId = 4,
    kClipBuf = 8,
    kClipTone = 12,
    kClipHiFreq = 16,
    kClipLowFreq = 20,
    kClipDuration = 24,
    kClipBufLength = 28,
    kClipLeft = 32,
    kClipFront = 36,
    kClipRear = 40,
    kClipWaterMark = 44,
    kClipIsNotifyWM = 48,
    kClipMagicId = 52,
    kClipEventParm = 56,
    kClipType = 60,
    kClipListener = 64,
    kClipStartLeft = 68,
};
constexpr uint32_t kClipFieldBytes = kClipStartLeft + 4;

// Boot: the play ids and the two control flags cleared, the table built anew, no owners, no
// C clips.
void mediaInitDevices();
// A program ends: what its clips play is stopped, their devices freed, its C clips gone.
void mediaProgramCleanup(int programIndex);
// Owner clips stay alive while they own their devices.
void markMediaRoots();
// Handset event 11 (any thread): arg is the address of {type, media id, amount}. The record is
// copied; the VM thread handles it between two instructions.
void mediaHandleEvent(intptr_t record);
// VM thread: handles the records that wait.
void mediaServeEvents();

int mediaDeviceCount();
const MediaDevice* mediaDevice(int index);

// The media group of the applet table.
MCMediaClip* MC_mdaClipCreate(const char* type, int32_t ringSize, MC_ClipCB callback);
int32_t MC_mdaClipFree(MCMediaClip* clip);
int32_t MC_mdaClipSetNotifyLevel(MCMediaClip* clip, int32_t percent);
int32_t MC_mdaClipGetType(MCMediaClip* clip, char* buffer, int32_t size);
int32_t MC_mdaClipPutData(MCMediaClip* clip, const void* data, int32_t length);
int32_t MC_mdaClipPutToneData(MCMediaClip* clip, const void* data, int32_t length);
int32_t MC_mdaClipPutFreqToneData(MCMediaClip* clip, const void* data, int32_t length);
int32_t MC_mdaClipReserved(void);
int32_t MC_mdaClipGetDataSize(MCMediaClip* clip);
int32_t MC_mdaClipClearData(MCMediaClip* clip);
int32_t MC_mdaPlay(MCMediaClip* clip, int32_t repeat);
int32_t MC_mdaPause(MCMediaClip* clip);
int32_t MC_mdaResume(MCMediaClip* clip);
int32_t MC_mdaStop(MCMediaClip* clip);
int32_t MC_mdaNotSupported(void);
int32_t MC_mdaGetVolume(void);
int32_t MC_mdaSetVolume(int32_t volume);
int32_t MC_mdaVibrate(int32_t first, int32_t second);
