// Short messages, calls, the device slots and the natives of absent classes, through Jlets and
// a test Clet that run as programs with rights of their own from "__env__": messages read and
// cut to their arrays, the channel held by one program against another, descriptors closed at
// a program's end, the rights and their Korean messages, the C slots, the phone book's and
// the content store's values and rights.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "handset/services/call_state.h"
#include "handset/services/content_slots.h"
#include "handset/services/fs.h"
#include "handset/services/lcd.h"
#include "handset/services/phonebook.h"
#include "handset/services/sms.h"
#include "platform/absent_natives.h"
#include "platform/messages.h"
#include "tests/handset/run_handemu.h"
#include "tests/handset/scratch_dir.h"
#include "tests/vm/vm_run.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/hashset.h"
#include "vm/java_string.h"
#include "vm/loader.h"
#include "vm/nativestack.h"
#include "vm/program.h"
#include "vm/resolve.h"

// Starts programs with chosen rights on a VM inside the test process and compares what they print
// with exact texts. A fixture test calls install() for its programs, then run() with the words for
// msg.Launch, whose start native is launchStart; that starts a child and binds test natives in the
// child's own class table. Phone book files, file root and working directory are shared by the
// process, so the fixture moves them into a scratch directory and back. Two tests stand apart: one
// compares field offsets, the other runs the emulator as its own process.
const ClassImage& builtinClassImage();

namespace {

namespace fs = std::filesystem;

// Takes one Java string argument off the native stack, so a native with several must call it from
// the last argument to the first. The text and its terminating zero have 512 bytes of room.
std::string popString() {
    char text[512];
    rvk_stringToCString(nativePop(), text, sizeof text);
    return text;
}

// Bound to "()Z+lit", which has no arguments, so nothing is popped and one word, 1 or 0, is pushed
// as the boolean.
extern "C" void cletLit() {
    nativePush(lcdBacklightOn() ? 1 : 0);
}

// The absent natives by the names msg.Absent gives them.
const std::map<std::string, TestNative>& absentByName() {
    // The macro turns each listed name into a pair of its spelling and the function absent_<name>.
    // "inert" is added by hand because its function, absent_inertInt2, does not follow that
    // pattern. Being static, the table is built once, and iterators from separate calls can be
    // compared.
    static const std::map<std::string, TestNative> table = {
#define HM_ABSENT_ENTRY(name) {#name, absent_##name},
        HM_ABSENT_NATIVES(HM_ABSENT_ENTRY)
#undef HM_ABSENT_ENTRY
            {"inert", absent_inertInt2},
    };
    return table;
}

// The natives of the child's msg.Absent and msg.CletCases.lit.
void bindChildNatives(int slot) {
    // Classes are looked up in the child's own table, so only a class the child has already loaded
    // is bound; one that is not there is passed over.
    HashSet* table = vmPrograms[slot].classTable;
    if (!table) return;
    if (auto* absent = static_cast<ClassSlot*>(hashSetFind(table, "msg/Absent"))) {
        for (uint16_t i = 0; i < absent->info->methodCount; i++) {
            MethodRecord* m = absent->info->methods[i];
            // Method keys are the descriptor, a '+' and the name, as in "()Z+lit", so the name
            // starts one past the '+'. Absent methods are matched by name alone, whatever their
            // descriptor; one without an entry keeps the native it has.
            const char* name = std::strchr(m->key, '+');
            auto found = name ? absentByName().find(name + 1) : absentByName().end();
            if (found != absentByName().end()) m->native = found->second;
        }
    }
    if (auto* clet = static_cast<ClassSlot*>(hashSetFind(table, "msg/CletCases")))
        if (MethodRecord* m = rvk_findMethod(clet, "()Z+lit")) m->native = cletLit;
}

// Serves start(archive, mainClass, arguments): the arguments come off the stack in reverse, hence
// the order of the three pops. The answer is the child's slot, or the negative result of a failed
// start, pushed unchanged as a 32-bit word.
extern "C" void launchStart() {
    std::string arguments = popString();
    std::string mainClass = popString();
    std::string archive = popString();
    ThreadRecord* main = nullptr;
    int slot = MV_programStart(5, archive.c_str(), nullptr, mainClass.c_str(),
                               rvk_makeArgs(arguments.c_str()), &main, PRGTYPE_JAVAAPP);
    // Only a successful start gives a thread to load on and a slot to index vmPrograms with.
    if (slot >= 0) {
        // Loaded as the child's own thread, so that the child's class table gets the class.
        runAsThread(main, [] {
            ClassSlot* absent = nullptr;
            rvk_loadClass(&absent, "msg/Absent");
        });
        // Must follow the load above: before it msg/Absent would not be found in the child's table
        // and its methods would stay unbound.
        bindChildNatives(slot);
    }
    nativePush(uint32_t(slot));
}

// What the programs printed without the VM's, the natives' and the Jlet launcher's lines.
std::string programLines(const std::string& console) {
    std::istringstream in(programOutput(console));
    std::string line, out;
    while (std::getline(in, line)) {
        // One log line is matched whole, the others by how they begin. "java/" with a slash does
        // not catch exception names such as "java.io.IOException". A line a test program prints
        // must not begin with any of these, or it is lost from the comparison.
        bool log = line == "Jlet notifyDestoryed";
        for (const char* prefix : {"<<open0>>", "lcdui.Main Start", "java/"})
            log = log || line.rfind(prefix, 0) == 0;
        if (!log) out += line + "\n";
    }
    return out;
}

// Gives each test its own file root and phone book directory. Both are settings of the whole
// process, so two of these tests cannot run at once in one process.
class Messages : public ::testing::Test {
protected:
    // The directories are made before the root is pointed at them, and the old working directory
    // is noted before it is left. Content slots are emptied so that a sound stored by an earlier
    // test is not read back.
    void SetUp() override {
        for (const char* dir : {"pri", "sh", "sys"}) fs::create_directories(scratch_ / "W" / dir);
        MH_fsSetRoot((scratch_ / "W").string());
        saved_ = fs::current_path();
        fs::current_path(scratch_.path()); // the phone book's files
        contentSlotsReset();
    }
    // Runs before scratch_ is destroyed: the phone book is closed and the process leaves the
    // scratch directory while it still exists.
    void TearDown() override {
        MH_pimClose();
        fs::current_path(saved_);
        MH_fsSetRoot("W");
    }
    // The archive in "/W/apps/<dir>/" beside an "__env__" with these rights.
    void install(const std::string& dir, uint32_t rights) {
        fs::path app = scratch_ / "W/apps" / dir;
        fs::create_directories(app);
        fs::create_directories(scratch_ / "W/pri" / dir);
        fs::copy_file(MSG_ARCHIVE, app / "msg.jar", fs::copy_options::overwrite_existing);
        // The block is 64 zeroed bytes: the rights in the first 4, in the host's byte order, and
        // the private directory from byte 16. At most 23 characters are copied, so byte 39 stays
        // zero and ends the text; "/W/pri/" and the last slash leave 15 for the name of `dir`.
        char env[64] = {};
        std::memcpy(env, &rights, 4);
        std::strncpy(env + 16, ("/W/pri/" + dir + "/").c_str(), 23);
        std::ofstream(app / "__env__", std::ios::binary).write(env, sizeof env);
    }
    // msg.Launch as the system program over the words (see Launch.java); `before` runs on the
    // VM thread after the boot (messages delivered after the store's boot init).
    std::string run(const std::string& words, std::function<void()> before = {}) {
        VmRunOptions o;
        o.classPath = MSG_ARCHIVE;
        o.mainClass = "msg.Launch";
        o.arguments = words;
        o.heapBytes = 1u << 20;
        // `before` is captured by value and may be empty, as it is by default, so it is tested
        // before the call. The natives are bound first, since msg.Launch cannot start anything
        // without them.
        o.beforeRun = [before] {
            EXPECT_EQ(bindTestNatives("msg/Launch",
                                      {{"(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)I+start",
                                        launchStart},
                                       {"()Z+stopPending", testNativeStopPending},
                                       {"(I)Z+running", testNativeProgramRunning}}),
                      "");
            if (before) before();
        };
        VmRunResult r = runVm(o);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a string.
        EXPECT_TRUE(r.booted);
        // The unfiltered console is kept for the failure messages; the tests compare only the
        // filtered lines.
        console_ = r.console;
        return programLines(r.console);
    }
    ScratchDir scratch_;
    fs::path saved_;
    std::string console_;
};

// 40 characters, longer than the lengths of 10 and 4 that the reader is expected to get back.
const std::string kForty = "abcdefghijklmnopqrstuvwxyz0123456789ABCD";

// Three messages are delivered and three receives succeed, with 10, 4 and 0 bytes, before the last
// one finds none and throws IOException. The four calls with bad arrays lie between them, so they
// must not use up a message.
TEST_F(Messages, AJletReadsMessagesCutToItsArraysAndNullOrShortArraysThrow) {
    install("reader", kSmsReadRight);
    const std::string out = run("reader:J:read", [] {
        for (int i = 0; i < 3; i++) ASSERT_TRUE(smsDeliver(kForty.c_str(), "0101234567"));
    });
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    EXPECT_EQ(out, "recv 10 0101234567 abcdefghij\n"
                   "time " + std::to_string(local.tm_mon) + " 0\n"
                   "recv java.lang.NullPointerException\n"
                   "recv java.lang.NullPointerException\n"
                   "recv java.lang.ArrayIndexOutOfBoundsException\n"
                   "recv java.lang.ArrayIndexOutOfBoundsException\n"
                   "recv 4 0101234567 abcd\n"
                   "recv 0 0101234567 \n"
                   "recv java.io.IOException\n")
        << console_;
    EXPECT_EQ(smsDescriptorsInUse(), 0);
}

// The words run in order: while Launch holds the channel, the first child can neither receive,
// close nor open; after "free" the next child opens it but not twice. "probe" opens it once the
// "keep" child has printed its line.
TEST_F(Messages, TheChannelIsHeldByOneProgramAndFreedWhenItsHolderEnds) {
    install("a", kSmsReadRight);
    EXPECT_EQ(run("hold a:J:other0 free a:J:twice a:J:keep probe"),
              "held\n"
              "their recv java.io.IOException\n"
              "their close java.io.IOException\n"
              "held open java.io.IOException\n"
              "freed\n"
              "second open java.io.IOException\n"
              "wrong name java.io.IOException\n"
              "reopened 0\n"
              "kept 0\n"
              "probe opened\n")
        << console_;
    EXPECT_EQ(smsDescriptorsInUse(), 0);
}

TEST_F(Messages, RightsGuardMessagesAndCallsWithTheirKoreanTexts) {
    install("none", 0);
    install("caller", kCallControlRight);
    // Set to idle first, so that the connected state checked at the end can only come from the
    // accept in the "caller" program. That program's place fails with IOException and not
    // SecurityException: the right was accepted and the call itself failed.
    MH_callSetState(kCallIdle);
    EXPECT_EQ(run("none:J:rights,call caller:J:call"),
              "recv0 java.lang.SecurityException: SMS에 대한 접근권한이 없습니다.\n"
              "direct java.lang.SecurityException: SMS에 대한 접근권한이 없습니다.\n"
              "send0 java.lang.SecurityException: SMS에 대한 접근권한이 없습니다.\n"
              "place java.lang.SecurityException: Call에 대한 접근권한이 없습니다.\n"
              "accept java.lang.SecurityException: Call에 대한 접근권한이 없습니다.\n"
              "quick start false\n"
              "place java.io.IOException: 전화걸기에 실패했습니다.\n"
              "accepted\n"
              "quick start false\n")
        << console_;
    EXPECT_EQ(MH_callGetState(), kCallConnected);
}

// The sender's 14 characters arrive as the first 12. With no message left the fields stay null,
// and a message object without a data array gives NullPointerException.
TEST_F(Messages, TheDirectReaderFillsTheMessageAndLeavesItAloneWhenNoneIsLeft) {
    install("picker", kSmsReadRight);
    EXPECT_EQ(run("picker:J:direct", [] { ASSERT_TRUE(smsDeliver("hello", "01012345678901")); }),
              "direct true 0 4098 1 010123456789 hello\n"
              "none null null\n"
              "no data java.lang.NullPointerException\n")
        << console_;
}

// Without rights open, count and call answer -24, while close is tried on descriptor 0, which is
// not open, and answers -2. With rights the count is 1, the message delivered below. Stubs and LED
// answer both programs alike, so they need no right; 90 is the 0x5A the Clet sets.
TEST_F(Messages, TheCletSlotsCheckRightsAndDriveTheBacklightAndLed) {
    install("plain", 0);
    install("granted", kSmsReadRight | kCallControlRight);
    const std::string out =
        run("plain:C: granted:C: granted:C:dim", [] { ASSERT_TRUE(smsDeliver("m", "1")); });
    EXPECT_EQ(out,
              "sms open -24 count -24 close -2 call -24\n"
              "stubs -16 -16\n"
              "led 90 state 0\n"
              "sms open 0 count 1 close 0 call -1\n"
              "stubs -16 -16\n"
              "led 90 state 0\n"
              "lit true\n"
              "backlight 0\n"
              "lit false\n")
        << console_;
}

// Values of the wrong kind or length are answered with false, not an exception. Field 7's 16909060
// is 0x01020304, the same four bytes as field 6, highest first.
TEST_F(Messages, PhoneBookValuesConvertThroughTheTestClass) {
    install("pim", kStoreReadRight | kStoreChangeRight | kVocoderRight);
    EXPECT_EQ(run("pim:J:pim"),
              "open true fields 6\n"
              "fields 6 7\n"
              "write true\n"
              "field 0 java.lang.String abcdefghijklmnopqrstuvwxyz012\n"
              "field 1 java.lang.String 021234\n"
              "field 2 java.lang.String \n"
              "field 3 java.lang.String 0109876\n"
              "field 4 java.lang.String a@b\n"
              "field 5 java.lang.Integer 2\n"
              "field 6 bytes 1 2 3 4\n"
              "field 7 java.lang.Integer 16909060\n"
              "short bytes false\n"
              "string for int false\n"
              "int field true\n"
              "group now java.lang.Integer 3\n"
              "added 0 1\n"
              "hits 3 0 3\n"
              "shortcuts 1\n"
              "shortcut 3 3\n"
              "group 4 true\n"
              "records 3 free null\n")
        << console_;
    // 204 + 200 * 163 = 32804 bytes, though the program reports 3 records. The relative name works
    // because SetUp moved into the scratch directory.
    EXPECT_EQ(fs::file_size("pimsdb"), 204u + 200u * (151 + 4 + 8));
}

// Three programs with fewer rights each time share one set of content slots, so the sound stored
// by the first is read back later. Slot 19999 is accepted and 20000 refused with -1.
TEST_F(Messages, TheStoresRightsTheVocoderAndTheContentSlots) {
    install("all", kStoreReadRight | kStoreChangeRight | kVocoderRight);
    install("reads", kStoreReadRight);
    install("none", 0);
    EXPECT_EQ(run("all:J:content reads:J:pimread none:J:pimnone"),
              "store 20000 -1\n"
              "store 19999 0\n"
              "read 19999 7 sound\n"
              "mode Sound Mode kind 5\n"
              "vocoder 0 inert 0\n"
              "open true groups 4\n"
              "add group java.lang.SecurityException\n"
              "store java.lang.SecurityException\n"
              "slot sound\n"
              "open java.lang.SecurityException\n"
              "read java.lang.SecurityException\n"
              "vocoder java.lang.SecurityException: VOCODER에 대한 접근권한이 없습니다.\n")
        << console_;
}

// The natives write message fields by fixed offsets, so a field added, moved or resized in the
// Java class must show up here before it corrupts an object.
TEST(MessageLayout, FieldsSitWhereTheNativesWriteThem) {
    const ClassImage& image = builtinClassImage();
    const ClassInfo* message = nullptr;
    for (uint32_t i = 0; i < image.classCount; i++)
        if (std::strcmp(image.classes[i]->info->name, "org/kwis/msf/io/Message") == 0)
            message = image.classes[i]->info;
    ASSERT_NE(message, nullptr);
    const struct {
        const char* key;
        uint32_t offset;
    } fields[] = {
        {"B+index", kMessageIndex},     {"I+teleServiceID", kMessageTeleServiceId},
        {"B+classification", kMessageClassification},
        {"Ljava/lang/String;+addr", kMessageAddr}, {"[B+data", kMessageData},
        {"I+off", kMessageOff},         {"I+len", kMessageLen},
        {"I+intAddr", kMessageIntAddr}, {"Ljava/util/Date;+date", kMessageDate},
    };
    for (const auto& f : fields) {
        // Stays -1 when no instance field has the key, so a renamed field fails with its key in
        // the message. Static fields are passed over because they do not lie in the object.
        int64_t offset = -1;
        for (uint16_t i = 0; i < message->fieldCount; i++)
            if (!(message->fields[i]->accessFlags & ACC_STATIC) &&
                f.key == std::string(message->fields[i]->key))
                offset = message->fields[i]->offset;
        EXPECT_EQ(offset, int64_t(f.offset)) << f.key;
    }
    // Equal sizes also catch a field added behind the ones listed.
    EXPECT_EQ(message->instanceSize, kMessageFieldBytes);
}

// The natives are the shipped program's: a Jlet in Handemu holds the channel and calls.
TEST(MessagesInHandemu, AJletOpensTheChannelAndCalls) {
    ScratchDir dir;
    // No install() comes first: the archive is given on the class path, and the calls are still
    // not refused for want of rights. Lines are searched for one by one because the console also
    // holds the emulator's own output.
    const ProcessRun run = runHandemu(
        dir.path(), {"-classpath", MSG_ARCHIVE, "org.kwis.msp.lcdui.Main", "msg.Cases", "twice", "call"});
    EXPECT_EQ(run.status, 0) << run.out;
    for (const char* line : {"[SMS] Init Done.................\n",
                             "second open java.io.IOException\n",
                             "wrong name java.io.IOException\n", "reopened 0\n",
                             "place java.io.IOException: 전화걸기에 실패했습니다.\n",
                             "accepted\n", "quick start false\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << run.out;
}

} // namespace
