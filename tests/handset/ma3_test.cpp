// The MA-3 glue against a recording stand-in of the library: the calls of a play, a pause, a
// resume, a volume change and a stop, the teardown in every state a failing call leaves, a new
// play over an old one, and the binding with the library, without it and without one of its
// entry points.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

#include "handset/services/config.h"
#include "handset/services/sound/ma3.h"
#include "handset/services/sound/sound.h"

namespace {

struct Stub {
    const char* (*log)();
    void (*reset)(); // everything, the library's state included
    void (*clear)(); // the log and the failing entry point
    void (*fail)(const char*);
};

Stub stub() {
    void* h = dlopen(MA3_STUB_DIR "/ma3smwemu.so", RTLD_NOW);
    EXPECT_NE(h, nullptr);
    return Stub{reinterpret_cast<const char* (*)()>(dlsym(h, "ma3StubLog")),
                reinterpret_cast<void (*)()>(dlsym(h, "ma3StubReset")),
                reinterpret_cast<void (*)()>(dlsym(h, "ma3StubClearLog")),
                reinterpret_cast<void (*)(const char*)>(dlsym(h, "ma3StubFail"))};
}

const std::string kInit = "Initialize() DeviceControl(2,31,0,0) DeviceControl(4,31,0,0) "
                          "DeviceControl(3,0,31,31) Create(1) ";
const std::string kLoad = "Load(0,7,1,4d413344415441) Open(0,0) Standby(0,0) ";
const std::string kRelease = "Stop(0,0) Close(0,0) Unload(0,0) Delete(0) ";
const uint8_t kData[] = "MA3DATA";

class Ma3Test : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(maSoundBindIn(MA3_STUB_DIR));
        s = stub();
        MH_mdaStop(4);
        s.reset();
        ASSERT_EQ(MH_mdaSetData(4, kData, 7), 7);
    }
    void TearDown() override {
        MH_mdaStop(4);
        s.reset();
    }
    std::string log() { return s.log(); }
    Stub s{};
};

TEST_F(Ma3Test, PlayPauseResumeVolumeAndStopCallTheLibraryInOrder) {
    EXPECT_EQ(MH_mdaPlay(4, 1), 0);
    // Ids count from 0 there: the first instance and data set are 0 and still valid.
    EXPECT_EQ(log(), kInit + kLoad + "Control(0,0,0,100) Start(0,0,0) ");
    EXPECT_EQ(MH_mdaSetData(4, kData, 7), -8);
    s.clear();
    EXPECT_EQ(MH_mdaPause(4), 0);
    EXPECT_EQ(MH_mdaPause(4), 0); // paused already: nothing called
    EXPECT_EQ(MH_mdaSetData(3, kData, 7), -8);
    EXPECT_EQ(MH_mdaResume(4), 0);
    EXPECT_EQ(MH_mdaResume(4), 0);
    EXPECT_EQ(MH_mdaSetVolume(4, 50), 0);
    EXPECT_EQ(MH_mdaGetVolume(4), 49);
    EXPECT_EQ(MH_mdaSetVolume(2, 150), 0);
    EXPECT_EQ(MH_mdaGetVolume(2), 100);
    EXPECT_EQ(log(), "Pause(0,0) Restart(0,0) Control(0,0,0,63) Control(0,0,0,127) ");
    s.clear();
    EXPECT_EQ(MH_mdaStop(4), 0);
    EXPECT_EQ(log(), kRelease);
    EXPECT_EQ(MH_mdaGetVolume(4), 100 * 100 / 127); // back to 100 on the library's scale
    // The ids went with the set: nothing of the library is asked any more.
    s.clear();
    EXPECT_EQ(MH_mdaPause(4), 0);
    EXPECT_EQ(MH_mdaResume(4), 0);
    EXPECT_EQ(MH_mdaStop(4), 0);
    EXPECT_EQ(log(), "");
}

TEST_F(Ma3Test, StopReleasesAPausedSetAndANewPlayReleasesTheOldOne) {
    ASSERT_EQ(MH_mdaPlay(2, 0), 0);
    ASSERT_EQ(MH_mdaPause(2), 0);
    s.clear();
    EXPECT_EQ(MH_mdaStop(2), 0);
    EXPECT_EQ(log(), kRelease);
    ASSERT_EQ(MH_mdaPlay(3, 0), 0);
    s.clear();
    EXPECT_EQ(MH_mdaPlay(3, 0), 0);
    // Set 1 still plays: it goes before set 2 is made.
    EXPECT_EQ(
        log(),
        "Stop(1,1) Close(1,1) Unload(1,1) Delete(1) " + kInit +
            "Load(2,7,1,4d413344415441) Open(2,2) Standby(2,2) Control(2,2,0,100) Start(2,2,1) ");
}

TEST_F(Ma3Test, AFailingCallReleasesWhatItsStateHolds) {
    struct Case {
        const char* failing;
        std::string log; // of the play
    } cases[] = {
        {"Create", kInit},
        {"Load", kInit + "Load(0,7,1,4d413344415441) Delete(0) "},
        {"Open", kInit + "Load(0,7,1,4d413344415441) Open(0,0) Unload(0,0) Delete(0) "},
        {"Standby", kInit + kLoad + "Close(0,0) Unload(0,0) Delete(0) "},
        {"Control", kInit + kLoad + "Control(0,0,0,100) Close(0,0) Unload(0,0) Delete(0) "},
        {"Start",
         kInit + kLoad + "Control(0,0,0,100) Start(0,0,1) Close(0,0) Unload(0,0) Delete(0) "},
    };
    for (const Case& c : cases) {
        s.reset();
        s.fail(c.failing);
        EXPECT_EQ(MH_mdaPlay(4, 0), -1) << c.failing;
        EXPECT_EQ(log(), c.log) << c.failing;
        EXPECT_EQ(maSoundGetState(), -1) << c.failing;
    }
    // Playing, a failing pause or stop releases the set from its state too.
    for (const char* failing : {"Pause", "Stop"}) {
        s.reset();
        ASSERT_EQ(MH_mdaPlay(4, 0), 0);
        s.clear();
        s.fail(failing);
        EXPECT_EQ(std::string(failing) == "Pause" ? MH_mdaPause(4) : MH_mdaStop(4), -1);
        EXPECT_EQ(log(),
                  (std::string(failing) == "Pause" ? "Pause(0,0) " : "Stop(0,0) ") + kRelease)
            << failing;
        EXPECT_EQ(maSoundGetState(), -1);
    }
}

TEST(Ma3Binding, TheMediaTypesFollowTheLibrary) {
    struct Case {
        std::string folder;
        bool bound;
    } cases[] = {
        {MA3_STUB_DIR, true},
        {MA3_BROKEN_DIR, false}, // no MaSound_Seek: nothing is bound
        {"/nonexistent", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(maSoundBindIn(c.folder), c.bound) << c.folder;
        EXPECT_EQ(maSoundBound(), c.bound);
        char devices[64] = {};
        ASSERT_EQ(MH_sysGetProperty("MEDIADEVICES", devices, sizeof devices), 0);
        EXPECT_STREQ(devices,
                     c.bound ? "audio/MIDI,Yamaha_MA1,Yamaha_MA2,Yamaha_MA3" : "audio/MIDI");
        EXPECT_EQ(MH_mdaGetMediaId("audio/MIDI"), 1);
        EXPECT_EQ(MH_mdaGetMediaId("Yamaha_MA1"), c.bound ? 2 : -16);
        EXPECT_EQ(MH_mdaGetMediaId("Yamaha_MA2"), c.bound ? 3 : -16);
        EXPECT_EQ(MH_mdaGetMediaId("Yamaha_MA3"), c.bound ? 4 : -16);
        if (!c.bound) {
            EXPECT_EQ(MH_mdaPlay(4, 0), -1);
        }
    }
}

} // namespace
