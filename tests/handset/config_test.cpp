/*
 * Checks the handset's system properties through their getter and setter, along with the ESN, the
 * list of devices barred from events, the alarm and the device information. The fixture resets the
 * configuration before each test and feeds host address, DNS server and state from fixed values
 * and globals, so the answers do not depend on the machine. Files go to a scratch directory, where
 * the device list can be read back byte by byte. The codes met most are -18 for a buffer that is
 * too short and -9 for an unknown key or a refused value.
 */
#include "handset/services/config.h"
#include "handset/services/fs.h"
#include "tests/handset/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Empty makes the address source below fail, as on a host without an address.
std::string g_address;
bool fakeAddress(std::string& host, std::string& ip) {
    if (g_address.empty()) return false;
    host = "testhost";
    ip = g_address;
    return true;
}

// The sources installed in SetUp read these at the time of the call, so a test can change an
// answer just by assigning to them.
int32_t g_ma3 = 0;
int32_t g_dataCall = 0;
int32_t g_messages = 0;

class Config : public ::testing::Test {
protected:
    void SetUp() override {
        MH_sysResetConfig();
        MH_sysSetHostAddressSource(fakeAddress);
        MH_sysSetDnsServer("10.0.0.53");
        g_address = "192.168.0.1";
        g_ma3 = g_dataCall = g_messages = 0;
        HandsetStateSources s;
        s.ma3Bound = [] { return g_ma3; };
        s.dataCallActive = [] { return g_dataCall; };
        s.storedMessages = [] { return g_messages; };
        MH_sysSetStateSources(s);
        // The directory is created before it becomes the root, so the device list can be written
        // there.
        fs::create_directories(base_ / "W");
        MH_fsSetRoot((base_ / "W").string());
    }
    void TearDown() override {
        MH_sysSetHostAddressSource(nullptr);
        MH_sysSetDnsServer(nullptr);
        MH_sysSetStateSources({});
        MH_fsSetRoot("W");
    }

    // The value of a key with a roomy buffer, or the code as text.
    std::string get(const char* key, int32_t length = 64) {
        // Filled with '@' so that bytes the call leaves alone would show in the text. The extra
        // byte keeps the pointer valid for a length of 0, which the row with minimum 1 asks for.
        std::vector<char> buffer(static_cast<size_t>(length) + 1, '@');
        int32_t r = MH_sysGetProperty(key, buffer.data(), length);
        return r == 0 ? std::string(buffer.data()) : "code " + std::to_string(r);
    }

    // A missing file gives an empty vector, which differs from an empty list: that is a single 0
    // byte.
    std::vector<uint8_t> deviceFile() {
        std::ifstream in(base_ / "W/oemdev", std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    // Must be declared before base_, which is initialised from it.
    ScratchDir scratch_;
    const fs::path& base_ = scratch_.path();
};

TEST_F(Config, KeysGiveTheirValuesAndMinimumBuffers) {
    // Where value is null, minimum holds the expected code instead of a size.
    struct Row {
        const char* key;
        const char* value; // null: the answer is a code
        int32_t minimum;   // smallest buffer that holds it
    };
    // The minimum is often the text plus its terminator, as with 11 digits and 12 bytes for
    // PHONENUMBER, but some keys ask for more: the 8 letters of ESN need 11 and the 14 characters
    // of BILL_GW_IP need 35. Keys are case-sensitive, so esn is unknown.
    const Row rows[] = {
        {"ESN", "SGQOGGGH", 11},        {"NID", "0", 2},
        {"CURRENTCH", "0", 2},          {"PHONENUMBER", "11111111111", 12},
        {"RSSILEVEL", "7", 2},          {"BATTERYLEVEL", "5", 2},
        {"MAXRSSILEVEL", "7", 2},       {"MAXBATTLEVEL", "5", 2},
        {"MAXSERIALNUM", "1", 2},       {"SERIALDEVICES", "comm:1", 7},
        {"MAXSOCKETNUM", "4", 2},       {"MEDIADEVICES", "audio/MIDI", 11},
        {"DNS", "10.0.0.53", 10},       {"DNS4", "10.0.0.53", 10},
        {"TIMEZONE", "GMT+09:00", 10},  {"CURRENTADS", "1", 2},
        {"DEBUGMSG", "1", 2},           {"PHONEMODEL", "Handemu", 9},
        {"VIBRATORLEVEL", "1", 2},      {"VOLUMELEVEL", "1", 2},
        {"ANNUN_CALL", "0", 2},         {"ANNUN_NOSERVICE", "0", 2},
        {"ANNUN_ALARM", "", 2},         {"ANNUN_SILENT", "", 2},
        {"ANNUN_SMS", "0", 2},          {"ANNUN_SECURITY", "0", 2},
        {"DEVICE_GROUP", "1100", 5},    {"PLATFORM_VER", "1.1.0", 6},
        {"APM_VER", "1.1.0", 6},        {"FILESYS_SIZE", "3670016", 8},
        {"WIPIQUICKSTART", "N", 2},     {"HTTPTIMEOUT", "10", 3},
        {"ISDORMANTPOSSIBLE", "Y", 2},  {"BESTPN", "1111", 5},
        {"MANNERMODE", "0", 2},         {"BILL_GW_IP", "127.0.0.1:7000", 35},
        {"MH_CALLPARAM1", "", 1},       {"VOCODERDEVICES", nullptr, -16},
        {"KEYREPEAT", nullptr, -16},    {"DATASERVICEMODE", nullptr, -16},
        {"PACKETDATACH", nullptr, -16}, {"NOSUCHKEY", nullptr, -9},
        {"esn", nullptr, -9},           {"MH_CALLPARAM", nullptr, -9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        if (!row.value) {
            EXPECT_EQ(get(row.key), "code " + std::to_string(row.minimum));
            continue;
        }
        EXPECT_EQ(get(row.key, row.minimum), row.value);
        if (row.minimum > 0) {
            // One byte less than the minimum must be refused, which proves the limit is exact.
            EXPECT_EQ(get(row.key, row.minimum - 1), "code -18");
        }
    }
}

TEST_F(Config, ValuesOfOtherServices) {
    // The longer list has 10 + 3 * 11 = 43 characters, so 44 bytes are the least that hold it.
    g_ma3 = 1;
    EXPECT_EQ(get("MEDIADEVICES", 44), "audio/MIDI,Yamaha_MA1,Yamaha_MA2,Yamaha_MA3");
    EXPECT_EQ(get("MEDIADEVICES", 43), "code -18");
    g_dataCall = 1;
    // Two stored messages still read as 1: the property is a flag, not a count.
    g_messages = 2;
    EXPECT_EQ(get("ANNUN_CALL"), "1");
    EXPECT_EQ(get("ANNUN_SMS"), "1");
    MH_sysSetRssiLevel(3);
    MH_sysSetBatteryLevel(0);
    EXPECT_EQ(get("RSSILEVEL"), "3");
    EXPECT_EQ(get("BATTERYLEVEL"), "0");

    char buffer[8];
    // Preset to a byte other than zero, so that clearing can be told from untouched memory.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(MH_sysGetProperty("ANNUN_ALARM", buffer, 8), 0);
    for (char c : buffer) EXPECT_EQ(c, '\0'); // the whole buffer is cleared
}

TEST_F(Config, EsnFromTheHostAddress) {
    struct Case {
        const char* address;
        const char* esnE;
        const char* esnM;
    };
    const Case cases[] = {
        {"192.168.0.1", "SGQOGGGH", "MAKIAAAB"},
        {"10.0.0.255", "GQGGGGVV", "AKAAAAPP"},
        {"127.0.1.1", "NVGGGHGH", "HPAAABAB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        g_address = c.address;
        // Eight letters, two for each address byte, and the terminator.
        char esn[9];
        ASSERT_EQ(MH_sysMakeEsn(esn, 'E'), 0);
        EXPECT_STREQ(esn, c.esnE);
        ASSERT_EQ(MH_sysMakeEsn(esn, 'M'), 0);
        EXPECT_STREQ(esn, c.esnM);
        EXPECT_EQ(get("ESN"), c.esnE);
    }
    // Without an address the direct call fails, while the property falls back to a fixed text.
    g_address.clear();
    char esn[9];
    EXPECT_EQ(MH_sysMakeEsn(esn, 'E'), -1);
    EXPECT_EQ(get("ESN"), "AAAAAAAA");
}

TEST_F(Config, Setters) {
    const std::string tooLongGateway(48, 'x');
    struct Step {
        const char* key;
        const char* value;
        int32_t result;
        const char* readsBack; // value of `key` afterwards; null: not read
    };
    // The order matters, because a refused step must read back the value an earlier step left.
    // Version texts of 6 characters pass and 7 give -1. HTTPTIMEOUT keeps the leading number, and
    // MANNERMODE goes by the first character. DNS accepts a value yet still reads as before.
    const Step steps[] = {
        {"PLATFORM_VER", "2.0.01", 0, "2.0.01"},
        {"PLATFORM_VER", "2.0.012", -1, "2.0.01"},
        {"APM_VER", "9", 0, "9"},
        {"APM_VER", nullptr, -9, "9"},
        {"HTTPTIMEOUT", "30s", 0, "30"},
        {"HTTPTIMEOUT", nullptr, -9, "30"},
        {"MANNERMODE", "1abc", 0, "1"},
        {"MANNERMODE", "0", 0, "0"},
        {"MANNERMODE", "2", -9, "0"},
        {"MANNERMODE", nullptr, -9, "0"},
        {"BILL_GW_IP", "10.1.2.3:8080", 0, "10.1.2.3:8080"},
        {"BILL_GW_IP", tooLongGateway.c_str(), -9, "10.1.2.3:8080"},
        {"DNS", "1.2.3.4", 0, "10.0.0.53"},
        {"INACTIVATEPPP", "", 0, nullptr},
        {"SHELLALONE", "", 0, nullptr},
        {"PLATFORMAPPCNT", "", 0, nullptr},
        {"KEYREPEAT", "", 0, nullptr},
        {"PHONENUMBER", "123", -9, "11111111111"},
        {"NOSUCHKEY", "x", -9, nullptr},
    };
    for (const Step& s : steps) {
        // A null value cannot be appended to a string, hence the substitute text.
        SCOPED_TRACE(std::string(s.key) + "=" + (s.value ? s.value : "(null)"));
        EXPECT_EQ(MH_sysSetProperty(s.key, s.value), s.result);
        if (s.readsBack) {
            EXPECT_EQ(get(s.key), s.readsBack);
        }
    }
}

TEST_F(Config, ParameterSlots) {
    ASSERT_EQ(MH_sysSetProperty("MH_CALLPARAM1", "tel:1"), 0);
    EXPECT_EQ(get("MH_CALLPARAM1"), "tel:1");
    EXPECT_EQ(get("MH_CALLPARAM1_CALLERID"), ""); // slot 4, not slot 5
    ASSERT_EQ(MH_sysSetProperty("MH_CALLPARAM1_CALLERID", "id"), 0);
    EXPECT_EQ(get("MH_CALLPARAM1_CALLERID"), "id");
    EXPECT_EQ(get("MH_CALLPARAM1"), "tel:1");

    // The digit 9 and the serial URL share slot 21.
    ASSERT_EQ(MH_sysSetProperty("MH_SERIALURL", "serial://x"), 0);
    EXPECT_EQ(get("MH_CALLPARAM9"), "serial://x");

    ASSERT_EQ(MH_sysSetProperty("MH_CALLPARAMQ", "q"), 0);
    ASSERT_EQ(MH_sysSetProperty("MH_SYSMSGURLQ", "sq"), 0);
    ASSERT_EQ(MH_sysSetProperty("MH_SYSMSGURL0", "s0"), 0);
    EXPECT_EQ(get("MH_CALLPARAMQ"), "q");
    EXPECT_EQ(get("MH_SYSMSGURLQ"), "sq");
    EXPECT_EQ(get("MH_SYSMSGURL0"), "s0");
    // "s0" needs 3 bytes with its terminator.
    EXPECT_EQ(get("MH_SYSMSGURL0", 2), "code -18");

    // Only slots 0 .. 77 exist: the character after the prefix must not reach past them.
    const char* outside[] = {"MH_CALLPARAM", "MH_CALLPARAM\x7f", "MH_CALLPARAM!",
                             "MH_SYSMSGURL", "MH_SYSMSGURL\x10", "MH_SYSMSGURL~"};
    for (const char* key : outside) {
        SCOPED_TRACE(key);
        EXPECT_EQ(MH_sysSetProperty(key, "x"), -9);
        EXPECT_EQ(get(key), "code -9");
    }
    EXPECT_EQ(MH_sysSetProperty("MH_SYSMSGURLf", "highest"), 0); // 'f' - 25 = 77
    EXPECT_EQ(get("MH_SYSMSGURLf"), "highest");

    // A value has room for 31 characters; 32 are refused and the earlier value stays.
    EXPECT_EQ(MH_sysSetProperty("MH_CALLPARAM2", std::string(31, 'a').c_str()), 0);
    EXPECT_EQ(MH_sysSetProperty("MH_CALLPARAM2", std::string(32, 'b').c_str()), -9);
    EXPECT_EQ(get("MH_CALLPARAM2"), std::string(31, 'a'));
}

TEST_F(Config, DeviceList) {
    EXPECT_TRUE(MH_sysEventAllowed("comm:1")); // no file yet
    ASSERT_EQ(MH_sysSetProperty("DEV_NOEVT_ADD", "comm:1"), 0);
    ASSERT_EQ(MH_sysSetProperty("DEV_NOEVT_ADD", "comm:1"), 0);
    // The file holds a count byte, then a length byte and the characters for each name. Adding the
    // same name twice leaves one entry.
    EXPECT_EQ(deviceFile(), (std::vector<uint8_t>{1, 6, 'c', 'o', 'm', 'm', ':', '1'}));
    EXPECT_FALSE(MH_sysEventAllowed("comm:1"));
    EXPECT_FALSE(MH_sysEventAllowed("comm")); // entries match names they begin with
    EXPECT_TRUE(MH_sysEventAllowed("modem"));

    MH_sysNoEvtAdd("ab");
    std::vector<uint8_t> before = deviceFile();
    MH_sysNoEvtDel("a"); // not listed as a whole name: nothing changes
    EXPECT_EQ(deviceFile(), before);
    MH_sysNoEvtDel("comm:1");
    EXPECT_EQ(deviceFile(), (std::vector<uint8_t>{1, 2, 'a', 'b'}));
    MH_sysNoEvtDel("ab");
    // Removing the last name leaves a file with a zero count; it does not delete the file.
    EXPECT_EQ(deviceFile(), (std::vector<uint8_t>{0}));
    EXPECT_TRUE(MH_sysEventAllowed("ab"));
}

TEST_F(Config, DeviceListHoldsAtMost255Names) {
    for (int i = 0; i < 256; ++i) MH_sysNoEvtAdd(("dev" + std::to_string(1000 + i)).c_str());
    std::vector<uint8_t> file = deviceFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(file[0], 255);
    // One count byte, then 8 bytes for each entry: the length and the 7 characters of a name like
    // dev1000. The 256th name, dev1255, finds no place because the count is a single byte.
    EXPECT_EQ(file.size(), 1u + 255u * 8u);
    EXPECT_TRUE(MH_sysEventAllowed("dev1255"));
    EXPECT_FALSE(MH_sysEventAllowed("dev1254"));
}

TEST_F(Config, DeviceListCutShortKeepsWholeEntries) {
    // The length 6 stops after the 'x', so the second entry claims 9 bytes and has one. The
    // literal is split because \x02 followed directly by ab would be read as one longer escape.
    // The temporary stream is closed at the end of this statement, before the list is read.
    std::ofstream(base_ / "W/oemdev", std::ios::binary) << std::string("\x03\x02"
                                                                       "ab\x09"
                                                                       "xy",
                                                                       6);
    EXPECT_FALSE(MH_sysEventAllowed("ab"));
    EXPECT_TRUE(MH_sysEventAllowed("xy"));
}

// Globals, because the callback in the next test has no captures to record into.
int32_t g_wakeups = 0;
int32_t g_lastMs = -1;
std::string g_lastName;

TEST_F(Config, AlarmsAndDeviceInfo) {
    MH_sysSetWakeupTimer([](const char* name, const char*, int32_t ms) {
        g_lastName = name;
        g_lastMs = ms;
        return ++g_wakeups;
    });
    // The result is 0 and not the number the timer callback returned.
    EXPECT_EQ(MH_sysSetAlarm("wake", "text", 2), 0);
    EXPECT_EQ(g_lastName, "wake");
    // The delay is given in minutes: 2 * 60 * 1000 = 120000 ms.
    EXPECT_EQ(g_lastMs, 120000);
    MH_sysSetAlarm("far", "", 40000); // 2.4e9 ms does not fit 32 bits
    EXPECT_EQ(g_lastMs, INT32_MAX);
    // A time already past becomes a delay of 0, not a negative one.
    MH_sysSetAlarm("past", "", -5);
    EXPECT_EQ(g_lastMs, 0);
    MH_sysSetWakeupTimer(nullptr);

    DmInfo info;
    // Preset so that a field the call does not fill fails the comparisons below.
    std::memset(&info, 0x55, sizeof info);
    EXPECT_EQ(MH_sysGetDMInfo(&info), 0);
    // Ten bytes take in the terminator after the nine characters; the serial's 16 likewise take in
    // two zero bytes.
    EXPECT_EQ(std::memcmp(info.model, "HAND-EMUL", 10), 0);
    EXPECT_EQ(std::memcmp(info.serial, "12345678901234\0\0", 16), 0);
    const int16_t values[11] = {1, 2, 3, 4, 5, 6, -7, -8, -9, 10, 11};
    EXPECT_EQ(std::memcmp(info.values, values, sizeof values), 0);
}

} // namespace
