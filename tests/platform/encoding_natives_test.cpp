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

// One command for the Java program and the one line it must print for it. Order links the two:
// answer i is compared with output line i, so a command that printed nothing or two lines would
// shift all the answers after it.
struct Case {
    const char* line; // see tests/platform/java/encoding/Natives.java
    const char* answer;
};

// When a native throws, the answer is the bare class name, with no count and no array contents.
const char* const kIndex = "java.lang.ArrayIndexOutOfBoundsException";
const char* const kNull = "java.lang.NullPointerException";

// The numbers in a command are hex. After enc or dec come source offset, source count, destination
// offset, destination count, the size of the destination array, and the source elements. The
// answer is the returned count in decimal, then the whole destination array, where ee or eeee
// marks an element left untouched. So "enc 1 2 1 3 4 41 42 ac00" skips 41, turns 42 and U+AC00
// into three bytes from index 1, and gives "3: ee 42 b0 a1". Counts past an array's end are cut to
// what is there, while a bad offset throws.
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

// The cursor is shared by the test and the native that Java calls. It outlives a VM run, so the
// test sets it to zero before starting one.
size_t nextCaseIndex;

// Each call from Java takes the next command of the table as a new string. Once the table is used
// up the pushed reference stays 0, which is Java's null, and further calls give null again without
// moving the cursor.
void nextCase() {
    lcdui::NativeArgs a(0, false);
    Ref line = 0;
    if (nextCaseIndex < cases.size()) {
        const char* text = cases[nextCaseIndex++].line;
        line = rvk_newString(text, int32_t(std::strlen(text)));
    }
    nativePush(line);
}

// Splits at newlines. A final newline adds no empty element, but an empty line in the middle is
// kept: "a\n\nb\n" gives three elements. That keeps the line numbers in step with the tables they
// are compared with.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

TEST(EucKrNatives, AnswerEveryCaseOfTheTable) {
    // A repeated run in the same process would otherwise find the cursor at the end of the table
    // and hand out no case.
    nextCaseIndex = 0;
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "encoding.Natives";
    // The native has to be bound before the main class runs, since the program gets its commands
    // through it. The class name, signature and method name in the string must match the Java
    // declaration.
    o.beforeRun = [] {
        EXPECT_TRUE(bindTestNative("encoding/Natives", "()Ljava/lang/String;+nextCase", nextCase));
    };
    VmRunResult r = runVm(o);
    std::vector<std::string> got = lines(programOutput(r.console));
    // The extra line is the "== end" mark. The count must be asserted before the loop, because a
    // program that stopped early would leave got shorter than the table and got[i] would read past
    // its end.
    ASSERT_EQ(got.size(), cases.size() + 1) << r.console;
    for (size_t i = 0; i < cases.size(); i++) EXPECT_EQ(got[i], cases[i].answer) << cases[i].line;
    EXPECT_EQ(got.back(), "== end");
}

// Two lower-case digits a byte with no separator, so the byte 0xBE gives "be". The loop variable
// is unsigned because a negative char shifted right by four would index before the digit table.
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
    // The source text is UTF-8. It mixes syllables, ASCII spaces and a lone jamo, so one- and
    // two-byte codes alternate in the encoded form.
    const std::string text = "안녕하세요 한글 ㄱ";
    // The symbol U+E1A1 stands for 0xA1A1, the first of row 0xA1.
    const std::string bytes = hex(utf8ToKsc(text)) + "a1a1";
    // The expected output below is built from these bytes, so they are pinned to a literal first.
    // Otherwise an error in utf8ToKsc would show up only as a mismatch with the Java side. The
    // first syllable is be c8, a space is the single byte 20, and the added symbol closes the
    // string with a1 a1.
    EXPECT_EQ(bytes, "bec8b3e7c7cfbcbcbfe420c7d1b1db20a4a1a1a1");
    std::string expected = "getBytes " + bytes + "\nnew String true\npart true\n";
    // Each alias has to give the same bytes and convert them back. The names differ in case and
    // punctuation, so the lookup is exercised along with the conversion.
    for (const char* name : {"EUC_KR", "EUC-KR", "KSC5601", "ks_c_5601-1987", "cp949"})
        expected += std::string(name) + " " + bytes + " true\n";
    // The writer's line carries two bytes more than the others, b0 a1, which is the code of
    // U+AC00.
    expected += "writer " + bytes + "b0a1\nreader true\ntrickle true\ncut true\n";
    // The console shows the private-use symbol as the character KS X 1001 has at 0xA1A1.
    expected += text + "\u3000\n한글!\n== end\n";
    EXPECT_EQ(programOutput(r.console), expected) << r.console;
}

// Texts and byte strings through String, the writer and the reader in every encoding: the
// bytes and characters the library gave before its sets moved to EncodingManager.
const char* const kSetsBefore[] = {
    "default 0 48692c20302d397e7f 48692c20302d397e7f",
    "default 1 636166e920fcdfff80 636166e920fcdfff80",
    "default 2 bec8b3e720c7d1b1db20a4a1a1a1 bec8b3e720c7d1b1db20a4a1a1a1",
    "default 3 3f3f3f3f3f3f 3f3f3f3f3f3f",
    "default 41b0a142 41.ac00.42 41.ac00.42",
    "default caa1 3f 3f",
    "default 41b0 41.3f 41.3f",
    "default e9ff80ad 3f.80.ad 3f.80.ad",
    "default c3a9e282ac cc55.3f.3f cc55.3f.3f",
    "default c341 3f 3f",
    "default f09f9880 3f.98.80 3f.98.80",
    "default e282 3f 3f",
    "default b0a0c9fe 3f.c9.fe 3f.c9.fe",
    "EUC_KR 0 48692c20302d397e7f 48692c20302d397e7f",
    "EUC_KR 1 636166e920fcdfff80 636166e920fcdfff80",
    "EUC_KR 2 bec8b3e720c7d1b1db20a4a1a1a1 bec8b3e720c7d1b1db20a4a1a1a1",
    "EUC_KR 3 3f3f3f3f3f3f 3f3f3f3f3f3f",
    "EUC_KR 41b0a142 41.ac00.42 41.ac00.42",
    "EUC_KR caa1 3f 3f",
    "EUC_KR 41b0 41.3f 41.3f",
    "EUC_KR e9ff80ad 3f.80.ad 3f.80.ad",
    "EUC_KR c3a9e282ac cc55.3f.3f cc55.3f.3f",
    "EUC_KR c341 3f 3f",
    "EUC_KR f09f9880 3f.98.80 3f.98.80",
    "EUC_KR e282 3f 3f",
    "EUC_KR b0a0c9fe 3f.c9.fe 3f.c9.fe",
    "ISO8859_1 0 48692c20302d397e7f 48692c20302d397e7f",
    "ISO8859_1 1 636166e920fcdfff80 636166e920fcdfff80",
    "ISO8859_1 2 3f3f203f3f203f3f 3f3f203f3f203f3f",
    "ISO8859_1 3 3f3f3f3f3f3f 3f3f3f3f3f3f",
    "ISO8859_1 41b0a142 41.b0.a1.42 41.b0.a1.42",
    "ISO8859_1 caa1 ca.a1 ca.a1",
    "ISO8859_1 41b0 41.b0 41.b0",
    "ISO8859_1 e9ff80ad e9.ff.80.ad e9.ff.80.ad",
    "ISO8859_1 c3a9e282ac c3.a9.e2.82.ac c3.a9.e2.82.ac",
    "ISO8859_1 c341 c3.41 c3.41",
    "ISO8859_1 f09f9880 f0.9f.98.80 f0.9f.98.80",
    "ISO8859_1 e282 e2.82 e2.82",
    "ISO8859_1 b0a0c9fe b0.a0.c9.fe b0.a0.c9.fe",
    "ASCII 0 48692c20302d397e7f 48692c20302d397e7f",
    "ASCII 1 6361663f203f3f3f3f 6361663f203f3f3f3f",
    "ASCII 2 3f3f203f3f203f3f 3f3f203f3f203f3f",
    "ASCII 3 3f3f3f3f3f3f 3f3f3f3f3f3f",
    "ASCII 41b0a142 41.fffd.fffd.42 41.fffd.fffd.42",
    "ASCII caa1 fffd.fffd fffd.fffd",
    "ASCII 41b0 41.fffd 41.fffd",
    "ASCII e9ff80ad fffd.fffd.fffd.fffd fffd.fffd.fffd.fffd",
    "ASCII c3a9e282ac fffd.fffd.fffd.fffd.fffd fffd.fffd.fffd.fffd.fffd",
    "ASCII c341 fffd.41 fffd.41",
    "ASCII f09f9880 fffd.fffd.fffd.fffd fffd.fffd.fffd.fffd",
    "ASCII e282 fffd.fffd fffd.fffd",
    "ASCII b0a0c9fe fffd.fffd.fffd.fffd fffd.fffd.fffd.fffd",
    "UTF8 0 48692c20302d397e7f 48692c20302d397e7f",
    "UTF8 1 636166c3a920c3bcc39fc3bfc280 636166c3a920c3bcc39fc3bfc280",
    "UTF8 2 ec9588eb859520ed959ceab88020e384b1ee86a1 ec9588eb859520ed959ceab88020e384b1ee86a1",
    "UTF8 3 e4b880e282aced9ea3efbfbfc480e38080 e4b880e282aced9ea3efbfbfc480e38080",
    "UTF8 41b0a142 41.fffd.fffd.42 41.fffd.fffd.42",
    "UTF8 caa1 2a1 2a1",
    "UTF8 41b0 41.fffd 41.fffd",
    "UTF8 e9ff80ad fffd.fffd fffd.fffd",
    "UTF8 c3a9e282ac e9.20ac e9.20ac",
    "UTF8 c341 fffd fffd",
    "UTF8 f09f9880 fffd fffd",
    "UTF8 e282 3f 3f",
    "UTF8 b0a0c9fe fffd.fffd.fffd fffd.fffd.fffd",
};

// A row is the set, an input and two results, which agree in every row. Inputs 0 to 3 are numbered
// texts and their results are encoded bytes; the other inputs are hex bytes and their results are
// the decoded characters, joined by dots. The rows also pin how malformed input is treated: in
// UTF8, c3 41 gives one fffd because the bad trail goes with its lead, a cut-off e2 82 gives 3f,
// and the overlong-looking ca a1 is simply U+02A1, from (0x0A << 6) | 0x21.
TEST(EncodingSets, StringsReadersAndWritersConvertAsBefore) {
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "encoding.Sets";
    std::vector<std::string> got = lines(programOutput(runVm(o).console));
    // The loop indexes both sequences by the same i, so the sizes have to agree before it starts.
    ASSERT_EQ(got.size(), std::size(kSetsBefore));
    for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], kSetsBefore[i]);
}

// The expected output is assembled in the order the Java program prints it: known names, unknown
// names, two summary lines, the syllable rows, the case tables and the end mark. A new section has
// to be added at the same place on both sides.
TEST(EncodingSets, ManagerAnswersEveryNameItsSetAndEachSetConverts) {
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "encoding.Manager";
    std::vector<std::string> got = lines(programOutput(runVm(o).console));
    // This is the tail shared by all the aliases of one set, so a line is the name asked for, the
    // set it resolves to, and this tail. An alias that reached a different decoder, encoder or
    // case converter would break its line.
    const std::string ko = "EUC_KR.Decoder EUC_KR.Encoder EUC_KR.CaseConverter EUC_KR EUC_KR true";
    const std::string latin =
        "ISO8859_1.Decoder ISO8859_1.Encoder ISO8859_1.CaseConverter ISO8859_1 ISO8859_1 true";
    const std::string ascii =
        "encoding.EncodingManager$AsciiDecoder encoding.EncodingManager$AsciiEncoder "
        "encoding.EncodingManager$AsciiCaseConverter ASCII ASCII true";
    // UTF8 shares the case converter of ASCII, which is why its case line further down equals the
    // ASCII one and leaves U+E9 unchanged.
    const std::string utf8 =
        "encoding.EncodingManager$Utf8Decoder encoding.EncodingManager$Utf8Encoder "
        "encoding.EncodingManager$AsciiCaseConverter UTF8 UTF8 true";
    const std::string unknown = "java.io.UnsupportedEncodingException";
    std::vector<std::string> expected = {"EUC_KR EUC_KR " + ko,
                                         "euc-kr EUC_KR " + ko,
                                         "KSC5601 EUC_KR " + ko,
                                         "ks_c_5601-1987 EUC_KR " + ko,
                                         "CP949 EUC_KR " + ko,
                                         "ms949 EUC_KR " + ko,
                                         "ISO8859_1 ISO8859_1 " + latin,
                                         "ISO-8859-1 ISO8859_1 " + latin,
                                         "8859_1 ISO8859_1 " + latin,
                                         "latin1 ISO8859_1 " + latin,
                                         "US-ASCII ASCII " + ascii,
                                         "ascii ASCII " + ascii,
                                         "UTF-8 UTF8 " + utf8,
                                         "utf8 UTF8 " + utf8,
                                         "default EUC_KR"};
    // Names that merely begin like a known one, or continue it, must not match: "EUC" and
    // "KSC5601X" are both unknown. The exception name stands four times because four results are
    // printed for each name.
    for (const char* name : {"UTF-16", "", "EUC", "KSC5601X", "SJIS", "ISO-8859-2"})
        expected.push_back("unknown '" + std::string(name) + "' " + unknown + " " + unknown + " " +
                           unknown + " " + unknown);
    expected.push_back("latin1 256 wrong 0 back differs 0 ac00 3f 41");
    // 2350 is 25 lead bytes, B0 to C8, times 94 trail bytes, A1 to FE. The loops below cover the
    // same range.
    expected.push_back("hangul 2350 chars unlike the natives 0 bytes unlike the natives 0");
    // The syllables, row by row, as the handset's converter (glibc's tables) has them.
    for (int lead = 0xB0; lead <= 0xC8; lead++) {
        std::string line;
        for (int trail = 0xA1; trail <= 0xFE; trail++) {
            // Holds the four digits of a 16-bit value and the terminator. The name hides the
            // function hex() inside this loop.
            char hex[8];
            std::snprintf(hex, sizeof hex, "%x", ksc5601ToUcs2Char(uint16_t(lead << 8 | trail)));
            // The separator is put in front of every entry but the first, so the line has no blank
            // at either end.
            line += (line.empty() ? "" : " ") + std::string(hex);
        }
        expected.push_back(line);
    }
    // Each letter of the single-byte range as Character maps it, all else as it is:
    // a z A Z @ [ ` { 5 U+E0 U+C0 U+FE U+DE U+F7 U+D7 U+FF U+DF U+B5 U+101 U+100 U+AC00 U+FF41.
    const std::string asciiCases = " 41/61 5a/7a 41/61 5a/7a 40/40 5b/5b 60/60 7b/7b 35/35 "
                                   "e0/e0 c0/c0 fe/fe de/de f7/f7 d7/d7 ff/ff df/df b5/b5 "
                                   "101/101 100/100 ac00/ac00 ff41/ff41 | 43 41 46 e9 21 qz";
    expected.push_back("EUC_KR" + asciiCases);
    // Unlike the other sets, this one also maps accented letters: U+E0 and U+C0 both give c0/e0,
    // and the word's e9 becomes c9. U+F7 and U+D7 are signs and not letters. U+FF stays as it is,
    // its capital being U+0178, outside the single-byte range.
    expected.push_back("ISO8859_1 41/61 5a/7a 41/61 5a/7a 40/40 5b/5b 60/60 7b/7b 35/35 "
                       "c0/e0 c0/e0 de/fe de/fe f7/f7 d7/d7 ff/ff df/df b5/b5 "
                       "101/101 100/100 ac00/ac00 ff41/ff41 | 43 41 46 c9 21 qz");
    expected.push_back("UTF8" + asciiCases);
    expected.push_back("ASCII" + asciiCases);
    expected.push_back("== end");
    ASSERT_EQ(got.size(), expected.size());
    // The index is printed on failure because many of these lines are long and look alike.
    for (size_t i = 0; i < got.size(); i++) EXPECT_EQ(got[i], expected[i]) << i;
}

} // namespace
