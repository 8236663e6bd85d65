// The input method: the engine's key table in every mode, its modes and names and its commit
// timer; the natives of InputMethodHandler with arrays the class never passes; Clets' slots;
// and Jlets typing through a handler, the commit timer's key coming back through the queue.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "clet.h"
#include "handset/services/keycodes.h"
#include "handset/services/ksc5601.h"
#include "platform/event_queue.h"
#include "platform/ime.h"
#include "platform/lcdui_natives.h"
#include "platform/nenv.h"
#include "tests/vm/vm_run.h"
#include "vm/nativestack.h"
#include "vm/osdep.h"

namespace {

// Seeded into the length outputs before a call. No length can be -7, so finding it afterwards
// proves that the engine did not write that output.
constexpr int32_t kUntouched = -7;

// One call of imeHandleKey and what it must leave behind. The steps of a script share one engine,
// so an expectation holds only after the steps above it: the second '2' in mode 0 gives "b"
// because the first gave "a".
struct Step {
    int32_t key;
    int32_t type;
    // The return value, which does not say whether the outputs were written. The commit key
    // answers 0 yet hands over "d" and an empty composition, and '2' in mode 4 answers 0 with both
    // lengths set to 0.
    int32_t answer;
    // nullptr: the outputs are not written.
    const char* committed;
    // An empty string means that a length of 0 was written, which differs from nullptr. With
    // committed null this field is not looked at, so those rows leave it out.
    const char* pending;
};

struct Script {
    const char* name;
    int32_t mode;
    std::vector<Step> steps;
};

constexpr int32_t P = kImePressed, R = kImeReleased, T = kImeRepeated;
constexpr int32_t C = kImeCommitKey;

// The Korean syllables by counter, as KS C 5601 bytes.
std::string ko(const char* utf8) {
    return utf8ToKsc(utf8);
}

// The committed text of a step is what its key pushed out of the composition. In the first script
// '2' four times runs a, b, c and back to a without committing; '3' then commits that "a" and
// starts "d", and the commit key hands over "d".
std::vector<Script> scripts() {
    // Static because the steps keep plain c_str() pointers: the vector outlives this call, and
    // local strings would leave those pointers dangling. In mode 3 the syllable follows from the
    // number of presses and not from the key. Six presses give ㄱ, 가, 간, 가, 갈 and ㄱ again,
    // whichever keyed row they come from.
    static const std::string g = ko("ㄱ"), ga = ko("가"), gan = ko("간"), gal = ko("갈");
    return {
        {"lower letters cycle, another key commits",
         0,
         {{'2', P, 1, "", "a"},
          {'2', P, 1, "", "b"},
          {'2', P, 1, "", "c"},
          {'2', P, 1, "", "a"},
          {'3', P, 1, "a", "d"},
          {C, P, 0, "d", ""}}},
        {"upper letters cycle through four",
         1,
         {{'7', P, 1, "", "P"},
          {'7', P, 1, "", "Q"},
          {'7', P, 1, "", "R"},
          {'7', P, 1, "", "S"},
          {'7', P, 1, "", "P"}}},
        {"digits and symbols are committed at once",
         2,
         {{'*', P, 1, "*", ""}, {'#', P, 1, "#", ""}, {'5', P, 1, "5", ""}, {C, P, 0, nullptr}}},
        {"Korean syllables by the counter",
         3,
         {{'2', P, 1, "", g.c_str()},
          {'5', P, 1, "", ga.c_str()},
          {'#', P, 1, "", gan.c_str()},
          {'0', P, 1, "", ga.c_str()},
          {'9', P, 1, "", gal.c_str()},
          {'2', P, 1, "", g.c_str()},
          {C, P, 0, g.c_str(), ""}}},
        {"a one-letter key's character is committed by the next key",
         0,
         {{'*', P, 1, "", "*"},
          {'2', P, 1, "*", "a"},
          {'#', P, 1, "a", "#"},
          {'#', P, 1, "", "#"}, // cycling a one-letter key keeps it
          {C, P, 0, "#", ""},
          {'#', P, 1, "", "#"},
          {'#', P, 1, "#", "#"}}},
        {"keys without a row change nothing",
         0,
         {{'2', P, 1, "", "a"},
          {'$', P, 0, nullptr},
          {'/', T, 0, nullptr},
          {-4, P, 0, nullptr},
          {'2', P, 1, "", "b"}}},
        {"keys without a row change nothing",
         1,
         {{'2', P, 1, "", "A"}, {'$', P, 0, nullptr}, {'/', P, 0, nullptr}, {C, P, 0, "A", ""}}},
        {"keys without a row change nothing",
         2,
         {{'$', P, 0, nullptr}, {'/', P, 0, nullptr}, {'0', P, 1, "0", ""}}},
        {"keys without a row change nothing",
         3,
         {{'$', P, 0, nullptr}, {'/', P, 0, nullptr}, {'1', P, 1, "", g.c_str()}}},
        {"keys without a row change nothing", 4, {{'$', P, 0, nullptr}, {'/', P, 0, nullptr}}},
        {"mode 4 composes nothing", 4, {{'2', P, 0, "", ""}, {C, P, 0, nullptr}}},
        {"releases and other types answer 0",
         0,
         {{'2', P, 1, "", "a"},
          {'2', R, 0, nullptr},
          {C, R, 0, nullptr},
          {'2', 1, 0, nullptr},
          {'2', 5, 0, nullptr},
          {'2', T, 1, "", "b"}}}, // a repeat is a press
        {"the commit key with nothing pending", 0, {{C, P, 0, nullptr}, {C, T, 0, nullptr}}},
        {"keys are signed bytes", 0, {{256 + '2', P, 1, "", "a"}, {256 + C, P, 0, "a", ""}}},
    };
}

std::string shown(const char* bytes, int32_t n) {
    // A negative length becomes text such as "<-7>", so an output left unwritten shows in the
    // failure message. Cast to size_t it would instead ask for an enormous string.
    return n < 0 ? "<" + std::to_string(n) + ">" : std::string(bytes, size_t(n));
}

TEST(ImeEngine, EveryModeAnswersItsKeyTable) {
    for (const Script& s : scripts()) {
        // The engine is global, so mode and composition left by the previous script must go before
        // the next one starts.
        imeBootInit();
        ASSERT_EQ(imeSetMode(s.mode), 1);
        for (size_t i = 0; i < s.steps.size(); i++) {
            const Step& st = s.steps[i];
            const std::string where = std::string(s.name) + ", mode " + std::to_string(s.mode) +
                                      ", step " + std::to_string(i);
            char committed[8], pending[8];
            // '~' occurs in no expected text, so a stray write into either buffer shows up against
            // this fill.
            std::memset(committed, '~', sizeof committed);
            std::memset(pending, '~', sizeof pending);
            int32_t cl = kUntouched, pl = kUntouched;
            EXPECT_EQ(imeHandleKey(st.key, st.type, committed, &cl, pending, &pl), st.answer)
                << where;
            // For rows that must write nothing, both lengths must still be -7 and all 16 bytes
            // still '~'. The continue matters as well: the comparisons below would read the null
            // committed and pending of such a row as strings.
            if (!st.committed) {
                EXPECT_EQ(cl, kUntouched) << where;
                EXPECT_EQ(pl, kUntouched) << where;
                EXPECT_EQ(std::string(committed, 8) + std::string(pending, 8), std::string(16, '~'))
                    << where;
                continue;
            }
            EXPECT_EQ(shown(committed, cl), st.committed) << where;
            EXPECT_EQ(shown(pending, pl), st.pending) << where;
            // Nothing beyond the lengths is written.
            EXPECT_EQ(std::string(committed + std::max(cl, 0), 8 - size_t(std::max(cl, 0))),
                      std::string(8 - size_t(std::max(cl, 0)), '~'))
                << where;
        }
    }
}

TEST(ImeEngine, ModesAndTheirNames) {
    imeBootInit();
    // The count covers the named modes 0 to 3. Mode 4 has no name here and is not counted, yet
    // imeSetMode accepts it below; 5 is the first number past the end to be refused.
    EXPECT_EQ(imeGetModeCount(), 4);
    EXPECT_EQ(imeGetMode(), 0);
    const char* const* names = imeGetModeNames();
    const char* expected[] = {"EN/S", "EN/L", "N123", "KO\0"};
    // Names are compared as four raw bytes, since "EN/S" fills all four and "KO" is padded. The
    // literal "KO\0" holds K, O, the written zero and its own terminator, so reading four bytes
    // stays inside it.
    for (int i = 0; i < 4; i++) EXPECT_EQ(std::memcmp(names[i], expected[i], 4), 0) << i;
    for (int32_t bad : {5, -1, 1000}) {
        EXPECT_EQ(imeSetMode(bad), 0);
        EXPECT_EQ(imeGetMode(), 0);
    }
    // Setting a mode drops what was pending, the same mode too.
    char c[8], p[8];
    int32_t cl, pl;
    // Leaves "a" pending in mode 0, the composition that the mode changes below must drop.
    imeHandleKey('2', P, c, &cl, p, &pl);
    EXPECT_EQ(imeSetMode(4), 1);
    EXPECT_EQ(imeGetMode(), 4);
    EXPECT_EQ(imeSetMode(0), 1);
    // The key above wrote both lengths, so they are seeded again; otherwise the check after the
    // commit key would see old values.
    cl = pl = kUntouched;
    EXPECT_EQ(imeHandleKey(C, P, c, &cl, p, &pl), 0);
    EXPECT_EQ(cl, kUntouched) << "nothing pending after a mode change";
}

TEST(ImeEngine, OnlyMultiTapKeysRunTheCommitTimer) {
    struct Case {
        int32_t mode;
        std::vector<std::pair<int32_t, int32_t>> keys; // key, type
        bool armed;
    };
    // The timer runs where a further press can still change the letter, in modes 0 and 1. Mode 2
    // commits at once, mode 4 composes nothing, and mode 3 composes without a timer. A release
    // leaves the timer running, while the commit key stops it as a press and as a repeat.
    const Case cases[] = {
        {0, {{'2', P}}, true},           {1, {{'7', T}}, true},
        {0, {{'2', P}, {'$', P}}, true}, // a key without a row leaves it
        {0, {{'2', P}, {'2', R}}, true}, {0, {{'2', P}, {C, P}}, false},
        {0, {{'2', P}, {C, T}}, false},  {2, {{'2', P}}, false},
        {3, {{'2', P}}, false},          {4, {{'2', P}}, false},
    };
    for (const Case& k : cases) {
        imeBootInit();
        imeSetMode(k.mode);
        char c[8], p[8];
        int32_t cl, pl;
        // The outputs are required arguments but are not read here; just the timer's state after
        // the last key counts.
        for (auto [key, type] : k.keys) imeHandleKey(key, type, c, &cl, p, &pl);
        EXPECT_EQ(imeCommitTimerArmed(), k.armed) << "mode " << k.mode << ", " << k.keys.size();
        // A mode change stops it.
        imeSetMode(k.mode);
        // The mode set just before is the one already in force, so setting it again is enough to
        // stop the timer.
        EXPECT_FALSE(imeCommitTimerArmed());
    }
}

// The natives of InputMethodHandler from a subclass, with arrays the class never passes.
TEST(ImeNatives, RefusedArraysThrowAndLeaveArraysAndCompositionAlone) {
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "ime.Natives";
    VmRunResult r = runVm(o);
    const char* npe = "java.lang.NullPointerException";
    const char* index = "java.lang.ArrayIndexOutOfBoundsException";
    // The fill of the byte arrays on the Java side, as it prints them in hex. Seeing it whole in a
    // line shows that the native left that array alone.
    const std::string u8 = "55 55 55 55 55 55 55 55";
    std::string expected = "modes 4\n"
                           "name 0 4 EN/S\n"
                           "name 1 4 EN/L\n"
                           "name 2 4 N123\n"
                           "name 3 4 KO\\0\\0\n"
                           "mode 5 false 0\n"
                           "mode 4 true 4\n";
    // The lines below read: the answer or the exception, the lengths, the committed bytes, the
    // composed bytes. A refused call must leave -7 in the lengths and 55 in the bytes, so the
    // arrays have to be checked before anything is stored.
    expected += std::string("null lengths: ") + npe + " | null | " + u8 + " | " + u8 + "\n";
    expected += std::string("null complete: ") + npe + " | -7 -7 | null | " + u8 + "\n";
    expected += std::string("null compose: ") + npe + " | -7 -7 | " + u8 + " | null\n";
    expected += std::string("one length: ") + index + " | -7 | " + u8 + " | " + u8 + "\n";
    // The same short length array passes with a release, which has nothing to store, so it answers
    // 0 instead of throwing.
    expected += "one length, release: 0 | -7 | " + u8 + " | " + u8 + "\n";
    expected += std::string("empty bytes: ") + index + " | -7 -7 |  | \n";
    // 61 is "a", the first letter of its key. Had a refused call reached the composition, the
    // letter would already have moved on to 62.
    expected += "after the refusals: 1 | 0 1 | " + u8 + " | 61 55 55 55 55 55 55 55\n";
    expected += std::string("no room for the committed: ") + index + " | -7 -7 |  | " + u8 + "\n";
    // One byte in each array is enough for one letter: 61 is committed and 64 becomes pending.
    // That the 61 is still there shows that the refusal in the line before did not lose it.
    expected += "room enough: 1 | 1 1 | 61 | 64\n";
    expected += "commit key: 0 | -7 -7 | " + u8 + " | " + u8 + "\n";
    expected += "commit key again: 0 | -7 -7 | " + u8 + " | " + u8 + "\n";
    expected += "typed type: 1 | 0 1 | " + u8 + " | 67 55 55 55 55 55 55 55\n";
    expected += "repeated type: 0 | 0 1 | " + u8 + " | 67 55 55 55 55 55 55 55\n";
    expected += "== end\n";
    EXPECT_EQ(programOutput(r.console), expected) << r.console;
}

TEST(ImeClet, SlotsReachTheEngine) {
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "ime.Natives";
    // The slots are checked here, before the program runs. ime.Natives merely gives the VM
    // something to start, and its output is not compared.
    o.beforeRun = [] {
        NEnv* env = nEnvTable();
        EXPECT_EQ(env->api.MC_imeGetModeCount(), 4);
        // Compares the pointers, so the slot must hand out the engine's own table and not a copy
        // with the same text.
        EXPECT_EQ(env->api.MC_imeGetModeNames(), imeGetModeNames());
        EXPECT_EQ(env->api.MC_imeSetMode(5), 0);
        EXPECT_EQ(env->api.MC_imeSetMode(1), 1);
        EXPECT_EQ(env->api.MC_imeGetMode(), 1);
        char c[8], p[8];
        int32_t cl = kUntouched, pl = kUntouched;
        EXPECT_EQ(env->api.MC_imeHandleKey('9', P, c, &cl, p, &pl), 1);
        EXPECT_EQ(shown(p, pl), "W");
        // A different key commits the pending "W" and starts "T", so the two outputs joined read
        // "WT".
        EXPECT_EQ(env->api.MC_imeHandleKey('8', P, c, &cl, p, &pl), 1);
        EXPECT_EQ(shown(c, cl) + shown(p, pl), "WT");
        EXPECT_EQ(imeGetMode(), 1) << "one engine";
    };
    runVm(o);
}

// --- Jlets ---------------------------------------------------------------------------------

void pushVmClock() {
    lcdui::NativeArgs a(0, false);
    const int64_t now = osDepMonotonicMillis();
    // Bound to vmClock with the signature ()J: it takes no argument and must leave a long as its
    // result.
    nativePushLong(now);
}

// Runs a Jlet through the launcher to its end and returns the program's output. The first word of
// the argument is the Jlet's class and the second picks its scenario.
std::string typing(const char* arguments) {
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "org.kwis.msp.lcdui.Main";
    o.arguments = arguments;
    // The native must be bound before the Jlet starts, as its code calls vmClock.
    o.beforeRun = [] { EXPECT_TRUE(bindTestNative("ime/Typing", "()J+vmClock", pushVmClock)); };
    VmRunResult r = runVm(o);
    EXPECT_TRUE(r.booted);
    return programOutput(r.console);
}

TEST(ImeJlet, CommitTimerKeyComesThroughTheQueueThreeSecondsAfterTheLastKey) {
    // Registered before typing(), which does not return until the program has ended. Waiting for
    // "ready" keeps the keys from arriving before the Jlet can take them.
    whenConsoleShows("ready", 1, [] {
        for (int i = 0; i < 3; i++) MV_postHandsetEvent(HANDSET_KEY_PRESS, '2');
    });
    // Three presses of '2' compose 61, 62 and 63, that is a, b and c. No fourth key is posted, so
    // the text [63] and the key -99 can come from nothing but the timer.
    EXPECT_EQ(typing("ime.Typing timer"), "lcdui.Main Start :ime.Typing\n"
                                          "mode true EN/S\n"
                                          "ready\n"
                                          "composition [61]\n"
                                          "key 1 50 used true state 1\n"
                                          "composition [62]\n"
                                          "key 1 50 used true state 1\n"
                                          "composition [63]\n"
                                          "key 1 50 used true state 1\n"
                                          "commit key 1 after 3000 ms true\n"
                                          "text [63]\n"
                                          "key 1 -99 used true state 0\n"
                                          "Jlet notifyDestoryed\n");
}

TEST(ImeJlet, KoreanModeComposesTheSyllablesUntilAnArrowEntersOne) {
    whenConsoleShows("ready", 1, [] {
        // Five presses step through ㄱ (3131), 가 (ac00), 간 (ac04), 가 (ac00) and 갈 (ac08), though
        // four different keys are used.
        for (int32_t key : {'2', '2', '3', '#', '0'}) MV_postHandsetEvent(HANDSET_KEY_PRESS, key);
        // The arrow arrives as key -4. It first enters the pending ac08 as text and is then
        // reported as not used, so it stays free to move the cursor.
        MV_postHandsetEvent(HANDSET_KEY_PRESS, MH_KEY_RIGHT);
    });
    EXPECT_EQ(typing("ime.Typing korean"), "lcdui.Main Start :ime.Typing\n"
                                           "mode true KO\n"
                                           "ready\n"
                                           "composition [3131]\n"
                                           "key 1 50 used true state 1\n"
                                           "composition [ac00]\n"
                                           "key 1 50 used true state 1\n"
                                           "composition [ac04]\n"
                                           "key 1 51 used true state 1\n"
                                           "composition [ac00]\n"
                                           "key 1 35 used true state 1\n"
                                           "composition [ac08]\n"
                                           "key 1 48 used true state 1\n"
                                           "text [ac08]\n"
                                           "key 1 -4 used false state 0\n"
                                           "Jlet notifyDestoryed\n");
}

} // namespace
