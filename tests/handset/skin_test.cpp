/*
 * Writes small skin texts to a scratch directory, parses them and compares the result code, the
 * exact message text and the parsed fields. Most tests go through one fixture whose parse helper
 * writes the file, empties the message string and runs skinParse into a skin object that lives for
 * the whole test. Tables of cases cover missing parts, repeated lines, limits and key syntax.
 * Others check what happens with paths that are no regular file, with an endless line, and with
 * the lookup of key names.
 */
#include "handset/services/keycodes.h"
#include "handset/skin.h"
#include "handset/skin_picture.h"
#include "tests/handset/scratch_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Fixture with one scratch directory, one skin and one message string per test. The skin is reused
// by each parse within a test, so a value left over from an earlier file would show up in a later
// expectation.
class SkinFileTest : public ::testing::Test {
protected:
    std::string write(const std::string& text) {
        std::string path = (dir_ / "test.skin").string();
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the parser opens the file. Binary mode keeps CR LF pairs exactly as the case
        // wrote them.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    int32_t parse(const std::string& text) {
        // Only the messages are cleared here. The skin is passed on with its old contents, and the
        // expectations hold only if skinParse replaces them.
        messages_.clear();
        return skinParse(write(text).c_str(), skin_, messages_);
    }

    ScratchDir dir_;
    SkinFile skin_;
    std::string messages_;
};

// Four lines that make a valid skin except for a KEY line, which each case adds or leaves out. Its
// screen corners give a display of 240 by 320, since both corners belong to the area.
const std::string kHead =
    "MODEL Test\nVER 1.0\nBMP_UP phone.bmp\nSCREEN 10 20 249 339 SCREEN_0 main\n";

// Builds n KEY lines with one code each, taking the names in order. With n up to 30 no code
// repeats; a line with index 30 would wrap to MH_KEY_0 again. The rectangles overlap, as key i
// covers x from i to i + 5.
std::string manyKeys(int n) {
    static const char* names[] = {
        "MH_KEY_0",        "MH_KEY_1",      "MH_KEY_2",        "MH_KEY_3",       "MH_KEY_4",
        "MH_KEY_5",        "MH_KEY_6",      "MH_KEY_7",        "MH_KEY_8",       "MH_KEY_9",
        "MH_KEY_ASTERISK", "MH_KEY_POUND",  "MH_KEY_UP",       "MH_KEY_DOWN",    "MH_KEY_LEFT",
        "MH_KEY_RIGHT",    "MH_KEY_SELECT", "MH_KEY_SOFT1",    "MH_KEY_SOFT2",   "MH_KEY_SOFT3",
        "MH_KEY_SEND",     "MH_KEY_END",    "MH_KEY_POWER",    "MH_KEY_SIDE_UP", "MH_KEY_SIDE_DOWN",
        "MH_KEY_SIDE_SEL", "MH_KEY_CLEAR",  "MH_KEY_FLIPDOWN", "MH_KEY_FLIPUP",  "MH_KEY_INVALID"};
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += "KEY " + std::to_string(i) + " 0 " + std::to_string(i + 5) + " 5 " + names[i % 30] +
                "\n";
    }
    return text;
}

// One skin text with the result and the complete message output it must give. A successful parse
// may still leave messages, as for key words that are only noted.
struct SkinCase {
    const char* label;
    std::string text;
    int32_t result;
    std::string messages;
};

TEST_F(SkinFileTest, FilesGiveTheirResultsAndMessages) {
    const SkinCase cases[] = {
        {"good", kHead + "MEMORY 600\nKEY 10 20 39 35 MH_KEY_1\n", 0, ""},
        // A skin without one of its parts says which.
        {"no keys", kHead, -1, "SKIN File has no KEY\n"},
        {"no model", "VER 1\nBMP_UP a.bmp\nSCREEN 0 0 9 9 SCREEN_0 x\nKEY 1 1 2 2 MH_KEY_1\n", -1,
         "SKIN File has no MODEL\n"},
        {"no version", "MODEL a\nBMP_UP a.bmp\nSCREEN 0 0 9 9 SCREEN_0 x\nKEY 1 1 2 2 MH_KEY_1\n",
         -1, "SKIN File has no VER\n"},
        {"no picture", "MODEL a\nVER 1\nSCREEN 0 0 9 9 SCREEN_0 x\nKEY 1 1 2 2 MH_KEY_1\n", -1,
         "SKIN File has no BMP_UP\n"},
        {"no screen", "MODEL a\nVER 1\nBMP_UP a.bmp\nKEY 1 1 2 2 MH_KEY_1\n", -1,
         "SKIN File has no SCREEN_0\n"},
        {"x2 equal to x1",
         "MODEL a\nVER 1\nBMP_UP a.bmp\nSCREEN 5 0 5 9 SCREEN_0 x\nKEY 1 1 2 2 MH_KEY_1\n", -1,
         "SKIN File SCREEN_0 has its corners inverted or no area\n"},
        {"inverted screen",
         "MODEL a\nVER 1\nBMP_UP a.bmp\nSCREEN 200 300 10 20 SCREEN_0 x\nKEY 1 1 2 2 MH_KEY_1\n",
         -1, "SKIN File SCREEN_0 has its corners inverted or no area\n"},
        {"screen name ends the line",
         kHead.substr(0, kHead.find("SCREEN")) + "SCREEN 1 2 3 4 SCREEN_0\n", -1,
         "SKIN File SCREEN Corrupted!\n"},
        {"screen with three numbers", "SCREEN 1 2 3\n", -1, "SKIN File SCREEN Corrupted!\n"},
        {"second SCREEN_0", kHead + "SCREEN 1 1 9 9 SCREEN_0 x\n", -1,
         "SKIN File has Several SCREEN_0\n"},
        {"SCREEN_1 after SCREEN_0", kHead + "SCREEN 1 1 9 9 SCREEN_1 x\n", -1,
         "SKIN File has Several SCREEN_0\n"},
        {"SCREEN_1 before SCREEN_0",
         "SCREEN 1 1 9 9 SCREEN_1 x\n" + kHead + "KEY 10 20 39 35 MH_KEY_1\n", 0,
         "Screen_0 Not Yet!\n"},
        {"CR LF line ends",
         "MODEL Test\r\nVER 1.0\r\nBMP_UP phone.bmp\r\nSCREEN 10 20 249 339 SCREEN_0 main\r\n"
         "\r\nKEY 10 20 39 35 MH_KEY_1\r\n",
         0, ""},
        {"leading blanks, tabs and blank lines",
         "\n  \t MODEL Test\n\n\tVER 1.0\n   \nBMP_UP phone.bmp\n SCREEN 10 20 249 339 SCREEN_0 m\n"
         "\t KEY 10 20 39 35 MH_KEY_1",
         0, ""},
        // Every code may appear once, so a 31st key repeats one.
        {"too many keys", kHead + manyKeys(30) + "KEY 0 0 1 1 MH_KEY_1 ## MH_KEY_2\n", -1,
         "SKIN File KEY Corrupted!\n"},
        {"MEMORY too large", kHead + "MEMORY 1229\n", -1,
         "SKIN File has Large Memory Size(>1228K)\n"},
        {"MEMORY at the heap array", kHead + "MEMORY 1228\nKEY 1 1 2 2 MH_KEY_1\n", 0, ""},
        {"MEMORY 100", kHead + "MEMORY 100\n", -1, "SKIN File has Small Memory Size(<100K)\n"},
        {"MEMORY twice", kHead + "MEMORY 200\nMEMORY 300\n", -1, "SKIN File has Several MEMOTY\n"},
        {"MODEL twice", kHead + "MODEL b\n", -1, "SKIN File has Several Model Name\n"},
        {"VER twice", kHead + "VER b\n", -1, "SKIN File has Several Version\n"},
        {"BMP_UP twice", kHead + "BMP_UP b\n", -1, "SKIN File has Several BMP_UP\n"},
        {"FONT_DLL twice", kHead + "FONT_DLL a\nFONT_DLL b\n", -1,
         "SKIN File has Several FontDLL\n"},
        {"ignored key words",
         kHead + "BMP_DN x\nLED 1\nSOCKET 2\nSOUND on\nWHATEVER 3\nKEY 1 1 2 2 MH_KEY_1\n", 0,
         "BMP_DN not Support! Yet!\nLED Not Yet!\nSOCKET Not Yet!\n"},
        {"line too long", kHead + "MODELX " + std::string(1100, 'a') + "\n", -1,
         "SKIN File has Too Long Line(>1023)\n"},
    };
    // The cases share one skin in table order, so a file without a MODEL line is parsed just after
    // one that had it. It is refused only if the parser forgets the earlier model.
    for (const SkinCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(parse(c.text), c.result);
        EXPECT_EQ(messages_, c.messages);
    }
}

TEST_F(SkinFileTest, MissingFileIsReported) {
    // The path lies in the fresh scratch directory and is never created. The message must repeat
    // it in full.
    std::string path = (dir_ / "absent.skin").string();
    EXPECT_EQ(skinParse(path.c_str(), skin_, messages_), -1);
    EXPECT_EQ(messages_, "Not Found SKIN File(" + path + ")\n");
}

// What is no regular file is refused before a byte is read: a device that never ends, a FIFO
// whose open or read would wait, a directory.
TEST_F(SkinFileTest, OnlyRegularFilesAreRead) {
    std::string fifo = (dir_ / "pipe.skin").string();
    // Nothing opens the FIFO for writing, so a reader that used a plain blocking open would hang
    // the test here instead of failing it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string folder = (dir_ / "folder.skin").string();
    fs::create_directory(folder);
    const std::pair<std::string, const char*> cases[] = {
        {"/dev/zero", "it is no regular file"},
        {fifo, "it is no regular file"},
        {folder, "it is a directory"},
    };
    for (const auto& [path, why] : cases) {
        SCOPED_TRACE(path);
        messages_.clear();
        EXPECT_EQ(skinParse(path.c_str(), skin_, messages_), -1);
        // The parser wraps the reason in a sentence with the path, while bmpReadFile below hands
        // back the bare reason. Both must give the same words for the same kind of path.
        EXPECT_EQ(messages_, "SKIN File(" + path + ") cannot be used: " + why + "\n");
        SkinPicture picture;
        std::string reason;
        EXPECT_FALSE(bmpReadFile(path.c_str(), picture, &reason));
        EXPECT_EQ(reason, why);
    }
}

// A line past the buffer stops the reading there, however long it would go on.
TEST_F(SkinFileTest, TooLongALineStopsAtTheBuffer) {
    // The last line is 8 << 20 = 8388608 characters with no line end, so a reader that looked for
    // the end before checking the length would run through all of it.
    std::string path = write(kHead + std::string(8 << 20, 'x'));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string line;
    // The four lines of the head are read first and each returns a positive value. The next call
    // meets the long line and must answer -2.
    for (int i = 0; i < 4; ++i) ASSERT_GT(skinReadLine(f, line), 0);
    EXPECT_EQ(skinReadLine(f, line), -2);
    // The file position shows how much was consumed: at most the head, one line buffer and one
    // byte more. It is read before the file is closed.
    EXPECT_LE(std::ftell(f), long(kHead.size()) + kSkinLineBytes + 1);
    std::fclose(f);
}

TEST_F(SkinFileTest, EveryCodeOnceFillsTheTable) {
    ASSERT_EQ(parse(kHead + manyKeys(30)), 0);
    EXPECT_EQ(skin_.keys.size(), 30u);
    // Entries keep the order of the lines, so index 29 holds the last name of the list.
    // MH_KEY_INVALID is a code a skin may use, not a sign of failure.
    EXPECT_EQ(skin_.keys[29].code, MH_KEY_INVALID);
}

// A line may name one code, or two joined by ## with optional blanks or tabs around it. Blanks at
// the end are accepted after a single code but refused after a second one, and names must match in
// case.
TEST_F(SkinFileTest, KeyLines) {
    struct KeyCase {
        const char* line;
        bool ok;
        std::vector<int32_t> codes;
    };
    const KeyCase cases[] = {
        {"KEY 10 20 39 35 MH_KEY_1", true, {'1'}},
        {"KEY 10 20 39 35 MH_KEY_1   ", true, {'1'}},
        {"KEY 10 20 39 35 MH_KEY_SELECT ## MH_KEY_SOFT3", true, {MH_KEY_SELECT, MH_KEY_SOFT3}},
        {"KEY 10 20 39 35 MH_KEY_SELECT##MH_KEY_SOFT3", true, {MH_KEY_SELECT, MH_KEY_SOFT3}},
        {"KEY 10 20 39 35 MH_KEY_SELECT ##\tMH_KEY_SOFT3", true, {MH_KEY_SELECT, MH_KEY_SOFT3}},
        {"KEY 10 20 39 35 MH_KEY_1#", false, {}},
        {"KEY 10 20 39 35 MH_KEY_1#MH_KEY_2", false, {}},
        {"KEY 10 20 39 35 MH_KEY_1 MH_KEY_2", false, {}},
        {"KEY 10 20 39 35 MH_KEY_1 ## MH_KEY_2 ", false, {}},
        {"KEY 10 20 39 35 MH_KEY_1 ## MH_KEY_1", false, {}},
        {"KEY 10 20 39 35 mh_key_1", false, {}},
        {"KEY 10 20 39 35", false, {}},
        {"KEY 10 20 39 MH_KEY_1", false, {}},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.line);
        int32_t r = parse(kHead + c.line + "\n");
        // A refused line fails the whole file with the same message whatever was wrong with it.
        // The key table is not examined then.
        if (!c.ok) {
            EXPECT_EQ(r, -1);
            EXPECT_EQ(messages_, "SKIN File KEY Corrupted!\n");
            continue;
        }
        ASSERT_EQ(r, 0) << messages_;
        // A line with two codes becomes two table entries that share one rectangle. The size must
        // match before the loop may index the table.
        ASSERT_EQ(skin_.keys.size(), c.codes.size());
        for (size_t i = 0; i < c.codes.size(); ++i) {
            EXPECT_EQ(skin_.keys[i].code, c.codes[i]);
            EXPECT_EQ(skin_.keys[i].x, 10);
            EXPECT_EQ(skin_.keys[i].y, 20);
            // Both corners belong to the key: 39 - 10 + 1 = 30 wide and 35 - 20 + 1 = 16 high.
            EXPECT_EQ(skin_.keys[i].width, 30);
            EXPECT_EQ(skin_.keys[i].height, 16);
        }
    }
    // The same code on two lines.
    EXPECT_EQ(parse(kHead + "KEY 1 1 2 2 MH_KEY_1\nKEY 5 5 9 9 MH_KEY_1\n"), -1);
    // The rectangles differ here, so the repeated code alone is what refuses the file.
    EXPECT_EQ(messages_, "SKIN File KEY Corrupted!\n");
}

TEST_F(SkinFileTest, ValuesAndHeap) {
    ASSERT_EQ(parse(kHead + "MEMORY 101\nFONT_DLL myfont.so  \nKEY 1 1 2 2 MH_KEY_1\n"), 0);
    EXPECT_EQ(skin_.model, "Test");
    EXPECT_EQ(skin_.bmpUp, "phone.bmp");
    EXPECT_EQ(skin_.fontDll, "myfont.so  "); // trailing blanks belong to the value
    // Inclusive corners again: 249 - 10 + 1 = 240 and, for the height, 339 - 20 + 1 = 320.
    EXPECT_EQ(skin_.lcdWidth(), 240);
    EXPECT_EQ(skin_.lcdHeight(), 320);
    // MEMORY counts units of 1024 bytes: 101 * 1024 = 103424.
    EXPECT_EQ(skinHeapBytes(skin_), 103424);
    ASSERT_EQ(parse(kHead + "KEY 1 1 2 2 MH_KEY_1\n"), 0);
    // This file has no MEMORY line, so the heap is the default of 512 * 1024 bytes. The 101 of the
    // previous parse must not survive.
    EXPECT_EQ(skinHeapBytes(skin_), 524288);
}

TEST(SkinKeyNames, LookUpExactly) {
    EXPECT_EQ(skinKeyCode("MH_KEY_0"), '0');
    EXPECT_EQ(skinKeyCode("MH_KEY_POUND"), '#');
    EXPECT_EQ(skinKeyCode("MH_KEY_FLIPUP"), -18);
    // Zero is the code of a real name and other codes are negative, so an unknown name needs its
    // own value, kSkinUnknownKey. A bare prefix and an empty name both give it.
    EXPECT_EQ(skinKeyCode("MH_KEY_INVALID"), 0);
    EXPECT_EQ(skinKeyCode("MH_KEY_SEND"), -10);
    EXPECT_EQ(skinKeyCode("MH_KEY_"), kSkinUnknownKey);
    EXPECT_EQ(skinKeyCode(""), kSkinUnknownKey);
}

TEST(SkinKeyNames, BuiltInTableHas26NamedKeys) {
    SkinKeyTable table = skinKeyTable();
    ASSERT_EQ(table.count, 26);
    // The loop checks that each of the 26 entries carries a name. The skin files above may use 30
    // names, so the built-in table is smaller than the set of names the lookup knows.
    for (int i = 0; i < table.count; ++i) EXPECT_NE(table.keys[i].name, nullptr);
}

} // namespace
