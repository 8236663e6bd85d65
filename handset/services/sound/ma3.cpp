/*
 * Binds an optional sound library at run time and drives its single instance through the entry
 * points it looked up. maSoundBindIn fills the table and sets present; after that the calls run in
 * the order init, load (which also opens and readies the data), start, stop or pause, close,
 * delete. The two ids record how far that has come, and the wrappers check them before they touch
 * the library. A library failure during load, playback or close goes through checked, which tears
 * everything down, so the caller has to begin again with maSoundInit.
 */
#include "handset/services/sound/ma3.h"

#include "handset/services/config.h"
#include "handset/services/console.h"
#include "handset/services/fontlib.h"
#include "port/global_lock.h"
#include "port/hostlib.h"

namespace {

extern "C" {
using FnInitialize = int32_t (*)();
using FnCreate = int32_t (*)(uint8_t mode);
using FnLoad = int32_t (*)(int32_t instance, const uint8_t* data, uint32_t length, uint8_t mode,
                           void* callback, void* extra);
using FnOpen = int32_t (*)(int32_t instance, int32_t data, uint16_t mode, void* extra);
using FnControl = int32_t (*)(int32_t instance, int32_t data, int32_t control, void* parameter,
                              void* extra);
using FnIdExtra = int32_t (*)(int32_t instance, int32_t data, void* extra);
using FnSeek = int32_t (*)(int32_t instance, int32_t data, uint32_t position, uint8_t flag,
                           void* extra);
using FnStart = int32_t (*)(int32_t instance, int32_t data, uint16_t loops, void* extra);
using FnDelete = int32_t (*)(int32_t instance);
using FnDeviceControl = int32_t (*)(uint8_t command, uint8_t a, uint8_t b, uint8_t c);
}

struct Ma3Library {
    void* handle = nullptr;
    FnInitialize initialize = nullptr;
    FnCreate create = nullptr;
    FnLoad load = nullptr;
    FnOpen open = nullptr;
    FnControl control = nullptr;
    FnIdExtra standby = nullptr;
    FnSeek seek = nullptr;
    FnStart start = nullptr;
    FnIdExtra pause = nullptr;
    FnIdExtra restart = nullptr;
    FnIdExtra stop = nullptr;
    FnIdExtra close = nullptr;
    FnIdExtra unload = nullptr;
    FnDelete remove = nullptr;
    FnDeviceControl deviceControl = nullptr;
};

Ma3Library lib;
// The pointers in lib may be called only while this is true; maSoundUnbind clears it and leaves
// the table as it was.
bool present = false;
// The one instance and its data set; -1 none. Ids count from 0.
int32_t instanceId = -1;
int32_t dataId = -1;

constexpr int32_t kControlVolume = 0;
constexpr int32_t kControlState = 6;

// A failing call releases everything.
int checked(int32_t result) {
    // Load answers with an id, so 0 and anything above it count as success and become 0; a caller
    // that needs the id keeps the raw result itself.
    if (result < 0) {
        maSoundTeardown();
        return -1;
    }
    return 0;
}

} // namespace

bool maSoundBindIn(const std::string& folder) {
    // The configuration's media types follow the library.
    HandsetStateSources sources = MH_sysStateSources();
    // The lambda reads present when it is asked, so it can be installed before the outcome is
    // known and follows later binds and unbinds. The other sources go back as they were read.
    sources.ma3Bound = [] { return int32_t(present ? 1 : 0); };
    MH_sysSetStateSources(sources);
    // Filled as a local and copied to lib only when complete, so a failed bind never leaves a
    // half-filled table there.
    Ma3Library l;
    l.handle = hostLoadLibrary((folder + "/ma3smwemu.so").c_str());
    if (!l.handle) {
        present = false;
        return false;
    }
    if (!hostLookUp(l.handle, "MaSound_Initialize", l.initialize) ||
        !hostLookUp(l.handle, "MaSound_Create", l.create) ||
        !hostLookUp(l.handle, "MaSound_Load", l.load) ||
        !hostLookUp(l.handle, "MaSound_Open", l.open) ||
        !hostLookUp(l.handle, "MaSound_Control", l.control) ||
        !hostLookUp(l.handle, "MaSound_Standby", l.standby) ||
        !hostLookUp(l.handle, "MaSound_Seek", l.seek) ||
        !hostLookUp(l.handle, "MaSound_Start", l.start) ||
        !hostLookUp(l.handle, "MaSound_Pause", l.pause) ||
        !hostLookUp(l.handle, "MaSound_Restart", l.restart) ||
        !hostLookUp(l.handle, "MaSound_Stop", l.stop) ||
        !hostLookUp(l.handle, "MaSound_Close", l.close) ||
        !hostLookUp(l.handle, "MaSound_Unload", l.unload) ||
        !hostLookUp(l.handle, "MaSound_Delete", l.remove) ||
        !hostLookUp(l.handle, "MaSound_DeviceControl", l.deviceControl)) {
        hostFreeLibrary(l.handle);
        present = false;
        return false;
    }
    lib = l;
    present = true;
    instanceId = dataId = -1;
    return true;
}

bool maSoundBind() {
    return maSoundBindIn(programLibraryFolder());
}

bool maSoundBound() {
    return present;
}

void maSoundUnbind() {
    present = false;
    // The ids are dropped without any call to the library.
    instanceId = dataId = -1;
}

int maSoundInit() {
    if (!present) return -1;
    // The set-up calls run in this order and stop at the first failure. A failure here answers -1
    // without a teardown and leaves both ids as they were.
    if (lib.initialize() < 0 || lib.deviceControl(2, 31, 0, 0) < 0 ||
        lib.deviceControl(4, 31, 0, 0) < 0 || lib.deviceControl(3, 0, 31, 31) < 0) {
        return -1;
    }
    const int32_t id = lib.create(1);
    if (id < 0) return -1;
    instanceId = id;
    return 0;
}

int maSoundLoad(const uint8_t* data, uint32_t length) {
    if (!present || instanceId < 0) return -1;
    const int32_t id = lib.load(instanceId, data, length, 1, nullptr, nullptr);
    if (checked(id) < 0) return -1;
    // Stored before open and standby, so that when one of those fails the teardown in checked
    // finds the data set and unloads it.
    dataId = id;
    if (checked(lib.open(instanceId, dataId, 0, nullptr)) < 0) return -1;
    return checked(lib.standby(instanceId, dataId, nullptr));
}

int maSoundStart(bool repeat) {
    if (!present || dataId < 0) return -1;
    // The library takes a loop count: 0 for repeat, 1 for a single pass.
    return checked(lib.start(instanceId, dataId, repeat ? 0 : 1, nullptr));
}

int maSoundStop() {
    if (!present || dataId < 0) return -1;
    return checked(lib.stop(instanceId, dataId, nullptr));
}

int maSoundPause() {
    if (!present || dataId < 0) return -1;
    return checked(lib.pause(instanceId, dataId, nullptr));
}

int maSoundRestart() {
    if (!present || dataId < 0) return -1;
    return checked(lib.restart(instanceId, dataId, nullptr));
}

int maSoundSeek(int32_t position) {
    if (!present || dataId < 0) return -1;
    return checked(lib.seek(instanceId, dataId, uint32_t(position), 0, nullptr));
}

int maSoundSetVolume(uint8_t volume) {
    if (!present || dataId < 0) return -1;
    int32_t parameter = volume;
    return checked(lib.control(instanceId, dataId, kControlVolume, &parameter, nullptr));
}

int maSoundClose() {
    if (!present || dataId < 0) return -1;
    // A failure in either step takes the instance down as well. After success the instance stays
    // and can take another maSoundLoad.
    if (checked(lib.close(instanceId, dataId, nullptr)) < 0) return -1;
    if (checked(lib.unload(instanceId, dataId, nullptr)) < 0) return -1;
    dataId = -1;
    return 0;
}

int maSoundDelete() {
    if (!present || instanceId < 0) return -1;
    // Not passed through checked: a failure keeps the id, so the instance still counts as
    // existing.
    if (lib.remove(instanceId) < 0) return -1;
    instanceId = -1;
    return 0;
}

int maSoundGetState() {
    if (!present || instanceId < 0) return -1;
    if (dataId < 0) return 0;
    // The library's answer goes out as it is. Passing it through checked would recurse, because
    // maSoundTeardown calls this method first.
    return lib.control(instanceId, dataId, kControlState, nullptr, nullptr);
}

void maSoundTeardown() {
    if (!present) return;
    // The state picks the entry point and the cases fall through, so the steps run in reverse
    // order of set-up. State 4 gives stop, close, unload, remove; state 2 gives close, unload,
    // remove; state 0 only remove.
    const int state = maSoundGetState();
    // Each call of a teardown goes whatever the one before answered.
    switch (state) {
    case 4:
    case 5: lib.stop(instanceId, dataId, nullptr); [[fallthrough]];
    case 2:
    case 3: lib.close(instanceId, dataId, nullptr); [[fallthrough]];
    case 1: lib.unload(instanceId, dataId, nullptr); [[fallthrough]];
    case 0: lib.remove(instanceId); break;
    default:
        // No instance, or a state the library does not name: whatever exists goes.
        if (instanceId >= 0 && dataId >= 0) lib.unload(instanceId, dataId, nullptr);
        if (instanceId >= 0) lib.remove(instanceId);
        break;
    }
    // Cleared whatever the calls answered, so the wrappers refuse to work until maSoundInit stores
    // a new id.
    instanceId = dataId = -1;
}

void maSoundStatusCallback(int32_t code) {
    osDepPrintf("In Callback Func...\n");
    if (code == 126) osDepPrintf("I'm Repeat...%d\n", code);
    if (code == 127) osDepPrintf("I'm end of Sequence...\n");
}
