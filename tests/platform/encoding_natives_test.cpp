// The EUC-KR encoder's and decoder's natives run from Java over a table of cases, hostile
// offsets and lengths among them; a Korean text through String, readers, writers and
// System.out reaches the console as UTF-8.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "handset/services/ksc5601.h"
#include "platform/lcdui_natives.h"
#include "tests/vm/vm_run.h"
#include "vm/java_string.h"

namespace {

struct Case {
    const char* line; // see tests/platform/java/encoding/Natives.java
    const char* answer;
};

const char* const kIndex = "java.lang.ArrayIndexOutOfBoundsException";
const char* const kNull = "java.lang.NullPointerException";

const std::vector<Case> cases = {
    // One character.
    {"tok 41", "41"},
    {"tok ac00", "b0a1"},
    {"tok d79d", "c8fe"},
    {"tok 3164", "a4d4"},
    {"tok e1a1", "a1a1"},
    {"tok d7a3", "20"},    // a syllable KS X 1001 lacks
    {"tok 1ac00", "b0a1"}, // the low 16 bits
    {"tou b0 a1", "ac00"},
    {"tou c8 fe", "d79d"},
    {"tou a1 a1", "e1a1"},
    {"tou ca a1", "20"}, // Hanja
    {"tou 41 42", "41"},
    {"tou 1b0 2a1", "ac00"}, // the low 8 bits of each

    // Characters to bytes.
    {"enc 0 2 0 4 4 41 e9", "2: 41 e9 ee ee"},
    {"enc 0 5 0 a a ac00 d79d 3131 3164 e1a1", "10: b0 a1 c8 fe a4 a1 a4 d4 a1 a1"},
    {"enc 0 3 0 3 3 d7a3 ffff 80", "3: 3f 3f 80"},
    // Below U+8000 the converter keeps only a low byte: no character of KS C 5601.
    {"enc 0 3 0 3 3 4e00 141 3000", "3: 3f 3f 3f"},
    {"enc 0 2 0 2 3 41 ac00", "1: 41 ee ee"}, // one byte of room left for a Hangul
    {"enc 0 2 0 3 3 ac00 41", "3: b0 a1 41"},
    {"enc 1 2 1 3 4 41 42 ac00", "3: ee 42 b0 a1"},
    {"enc 0 1 0 0 2 41", "0: ee ee"},

    // Bytes to characters.
    {"dec 0 2 0 1 1 b0 a1", "1: ac00"},
    {"dec 0 2 0 1 1 ca a1", "1: 3f"},
    {"dec 0 2 0 2 2 b0 41", "1: 3f eeee"}, // a bad trail is taken with its lead
    {"dec 0 1 0 1 1 ad", "1: ad"},
    {"dec 0 4 0 4 4 41 b0 a1 42", "3: 41 ac00 42 eeee"},
    {"dec 0 8 0 8 8 a4 a1 a4 d4 a1 a1 c8 fe", "4: 3131 3164 e1a1 d79d eeee eeee eeee eeee"},
    {"dec 0 6 0 3 3 b0 a0 b0 ff fd fe", "3: 3f 3f 3f"},
    {"dec 0 8 0 8 8 c9 41 fe 41 80 ff ae af", "8: c9 41 fe 41 80 ff ae af"},
    // A lead byte that ends the input, the byte after it in the array or not.
    {"dec 0 2 0 2 2 41 b0", "2: 41 3f"},
    {"dec 0 1 0 2 2 b0 a1", "1: 3f eeee"},
    {"dec 0 2 0 1 2 41 42", "1: 41 eeee"},
    {"dec 1 2 1 2 3 41 b0 a1 42", "1: eeee ac00 eeee"},

    // Offsets outside the arrays; lengths that reach past them or are negative.
    {"enc -1 1 0 1 1 41", kIndex},
    {"enc 2 0 0 1 1 41", kIndex},
    {"enc 0 1 2 0 1 41", kIndex},
    {"enc 0 1 -80000000 1 1 41", kIndex},
    {"enc 7fffffff 7fffffff 0 1 1 41", kIndex},
    {"enc 1 7fffffff 0 4 4 41 42 43", "2: 42 43 ee ee"},
    {"enc 0 3 1 7fffffff 2 41 42 43", "1: ee 41"},
    {"enc 0 3 1 7fffffff 3 41 42 ac00", "2: ee 41 42"},
    {"enc 0 -1 0 2 2 41", "0: ee ee"},
    {"enc 1 -80000000 0 -80000000 2 41", "0: ee ee"},
    {"enc 1 5 2 5 2 41", "0: ee ee"},
    {"enc 0 1 0 1 null 41", kNull},
    {"enc 0 1 0 1 1 null", kNull},
    {"dec -1 1 0 1 1 41", kIndex},
    {"dec 0 1 -1 1 1 41", kIndex},
    {"dec 0 1 3 1 2 41", kIndex},
    {"dec 80000000 1 0 1 1 41", kIndex},
    {"dec 7fffffff 7fffffff 7fffffff 7fffffff 1 41", kIndex},
    {"dec 1 7fffffff 0 4 4 41 42 43", "2: 42 43 eeee eeee"},
    {"dec 0 3 1 7fffffff 2 41 42 43", "1: eeee 41"},
    {"dec 1 7fffffff 0 7fffffff 2 41 b0", "1: 3f eeee"},
    {"dec 0 -5 0 -5 1 41", "0: eeee"},
    {"dec 1 5 1 5 1 41", "0: eeee"},
    {"dec 0 1 0 1 null 41", kNull},
    {"dec 0 1 0 1 1 null", kNull},
};

size_t nextCaseIndex;

void nextCase() {
    lcdui::NativeArgs a(0, false);
    Ref line = 0;
    if (nextCaseIndex < cases.size()) {
        const char* text = cases[nextCaseIndex++].line;
        line = rvk_newString(text, int32_t(std::strlen(text)));
    }
    nativePush(line);
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(EucKrNatives, AnswerEveryCaseOfTheTable) {
    nextCaseIndex = 0;
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "encoding.Natives";
    o.beforeRun = [] {
        EXPECT_TRUE(bindTestNative("encoding/Natives", "()Ljava/lang/String;+nextCase", nextCase));
    };
    VmRunResult r = runVm(o);
    std::vector<std::string> got = lines(programOutput(r.console));
    ASSERT_EQ(got.size(), cases.size() + 1) << r.console;
    for (size_t i = 0; i < cases.size(); i++) EXPECT_EQ(got[i], cases[i].answer) << cases[i].line;
    EXPECT_EQ(got.back(), "== end");
}

std::string hex(const std::string& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(EucKrNatives, KoreanTextRoundTripsThroughStringsStreamsAndTheConsole) {
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "encoding.RoundTrip";
    VmRunResult r = runVm(o);
    const std::string text = "안녕하세요 한글 ㄱ";
    // The symbol U+E1A1 stands for 0xA1A1, the first of row 0xA1.
    const std::string bytes = hex(utf8ToKsc(text)) + "a1a1";
    EXPECT_EQ(bytes, "bec8b3e7c7cfbcbcbfe420c7d1b1db20a4a1a1a1");
    std::string expected = "getBytes " + bytes + "\nnew String true\npart true\n";
    for (const char* name : {"EUC_KR", "EUC-KR", "KSC5601", "ks_c_5601-1987", "cp949"})
        expected += std::string(name) + " " + bytes + " true\n";
    expected += "writer " + bytes + "b0a1\nreader true\ntrickle true\ncut true\n";
    // The console shows the private-use symbol as the character KS X 1001 has at 0xA1A1.
    expected += text + "\u3000\n한글!\n== end\n";
    EXPECT_EQ(programOutput(r.console), expected) << r.console;
}

} // namespace
