// The media services by id: names and info flags, the ids each service answers for, bad
// lengths and ids refused, the volumes' scales.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handset/services/sound/ma3.h"
#include "handset/services/sound/sound.h"
#include "tests/handset/sound_support.h"

namespace {

TEST(MediaServices, NamesAndInfoFlagsById) {
    maSoundUnbind();
    struct Name {
        const char* type;
        int32_t id;
    } names[] = {{"audio/MIDI", 1},   {"video/mjpeg", 5},  {"image/jpeg", 6}, {"audio/TONE", -16},
                 {"Yamaha_MA3", -16}, {"audio/midi", -16}, {nullptr, -16}};
    // The lookup is case-sensitive: "audio/MIDI" is id 1, but "audio/midi" is refused with -16, as
    // are unknown names and null.
    for (const Name& n : names)
        EXPECT_EQ(MH_mdaGetMediaId(n.type), n.id) << (n.type ? n.type : "null");
    // Indexed by media id, so ids 2 to 4 expect 12, id 5 expects 4, and the rest 0.
    const int32_t flags[] = {0, 0, 12, 12, 12, 4, 0};
    for (int32_t id = 0; id <= 6; ++id) {
        int32_t f = -1;
        EXPECT_EQ(MH_mdaGetMediaInfo(id, &f), 0);
        EXPECT_EQ(f, flags[id]) << id;
    }
    // 99 stands in the output beforehand, so the last check shows that a refused id leaves the
    // caller's variable untouched.
    int32_t f = 99;
    EXPECT_EQ(MH_mdaGetMediaInfo(7, &f), -16);
    EXPECT_EQ(MH_mdaGetMediaInfo(-1, &f), -16);
    EXPECT_EQ(f, 99);
}

TEST(MediaServices, RefuseIdsTheyDoNotServeAndLengthsOutsideTheBuffer) {
    // One byte more than the limit, so the 102401 case has real memory behind it and is refused
    // for its length alone.
    const std::vector<uint8_t> data(kMdaDataBytes + 1, 0x55);
    // The calls run while this table is being built, from top to bottom, and the loop below only
    // compares. Order therefore matters: "play nothing" comes after the set of length 0, and "tone
    // volume" uses the comma operator to set 33 before reading it back.
    struct Case {
        const char* what;
        int32_t got, want;
    } cases[] = {
        {"set data -1", MH_mdaSetData(1, data.data(), -1), -9},
        {"set data 102401", MH_mdaSetData(1, data.data(), kMdaDataBytes + 1), -9},
        {"set data of nothing", MH_mdaSetData(1, nullptr, 5), -9},
        {"set data 102400", MH_mdaSetData(1, data.data(), kMdaDataBytes), kMdaDataBytes},
        {"set data 0", MH_mdaSetData(1, data.data(), 0), 0},
        {"set data of tones", MH_mdaSetData(0, data.data(), 4), -16},
        {"set data of id 5", MH_mdaSetData(5, data.data(), 4), -16},
        {"play tones", MH_mdaPlay(0, 0), -16},
        {"play id 5", MH_mdaPlay(5, 0), -16},
        {"play nothing", MH_mdaPlay(1, 0), -1}, // no sequencer: nothing opens
        {"stop -1", MH_mdaStop(-1), -16},
        {"stop 5", MH_mdaStop(5), -16},
        {"volume of -1", MH_mdaGetVolume(-1), -16},
        {"set volume of -3", MH_mdaSetVolume(-3, 50), -16},
        {"set volume of 5", MH_mdaSetVolume(5, 50), -16},
        {"MIDI volume while quiet", MH_mdaGetVolume(1), 0},
        {"pause MIDI", MH_mdaPause(1), -16},
        {"resume tones", MH_mdaResume(0), -16},
        {"seek id 6", MH_mdaSeek(6, 0), -16},
        {"frequency tones", MH_mdaPutFreqToneData(1, 2, 3, 4), -1},
        {"write", MH_mdaWriteData(1, data.data(), 4), -16},
        {"read", MH_mdaReadData(1, nullptr, 4), -16},
        {"record", MH_mdaRecord(1), -16},
        {"tone volume", (MH_mdaSetVolume(0, 33), MH_mdaGetVolume(0)), 33},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    // Capturing starts after the table's calls, so the text compared holds only what MH_mdaControl
    // prints, its second argument included.
    StdoutCapture console;
    EXPECT_EQ(MH_mdaControl(1, 7, 0, 0), -1);
    EXPECT_EQ(console.finish(), "MH_mdaControl 7\n");
}

} // namespace
