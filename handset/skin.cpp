/*
 * Reads a skin description line by line into a SkinFile and makes it the handset's current one,
 * with its key table, LCD buffer and font library. Each line goes from skinReadLine to SkinParser,
 * which fills the SkinFile, adds notices to a message string or throws Stop to end the load. After
 * the last line the result is checked for missing parts. skinLoad works on a local copy and
 * replaces the global skin only when parsing has succeeded, so a bad file leaves the earlier one
 * in force. Until then the key table is the built-in one.
 */
#include "handset/skin.h"

#include "handset/services/fontlib.h"
#include "handset/services/keycodes.h"
#include "handset/services/lcd.h"
#include "handset/skin_picture.h"
#include "handset/startup.h"
#include "vm/osdep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <memory>

namespace {

struct KeyName {
    const char* name;
    int8_t code;
};

// Looked up in this order.
constexpr std::array<KeyName, 30> kKeyNames{{
    {"MH_KEY_0", '0'},
    {"MH_KEY_1", '1'},
    {"MH_KEY_2", '2'},
    {"MH_KEY_3", '3'},
    {"MH_KEY_4", '4'},
    {"MH_KEY_5", '5'},
    {"MH_KEY_6", '6'},
    {"MH_KEY_7", '7'},
    {"MH_KEY_8", '8'},
    {"MH_KEY_9", '9'},
    {"MH_KEY_ASTERISK", '*'},
    {"MH_KEY_POUND", '#'},
    {"MH_KEY_UP", MH_KEY_UP},
    {"MH_KEY_DOWN", MH_KEY_DOWN},
    {"MH_KEY_LEFT", MH_KEY_LEFT},
    {"MH_KEY_RIGHT", MH_KEY_RIGHT},
    {"MH_KEY_SELECT", MH_KEY_SELECT},
    {"MH_KEY_SOFT1", MH_KEY_SOFT1},
    {"MH_KEY_SOFT2", MH_KEY_SOFT2},
    {"MH_KEY_SOFT3", MH_KEY_SOFT3},
    {"MH_KEY_SEND", MH_KEY_SEND},
    {"MH_KEY_END", MH_KEY_END},
    {"MH_KEY_POWER", MH_KEY_POWER},
    {"MH_KEY_SIDE_UP", MH_KEY_SIDE_UP},
    {"MH_KEY_SIDE_DOWN", MH_KEY_SIDE_DOWN},
    {"MH_KEY_SIDE_SEL", MH_KEY_SIDE_SEL},
    {"MH_KEY_CLEAR", MH_KEY_CLEAR},
    {"MH_KEY_FLIPDOWN", MH_KEY_FLIPDOWN},
    {"MH_KEY_FLIPUP", MH_KEY_FLIPUP},
    {"MH_KEY_INVALID", MH_KEY_INVALID},
}};

// Used before a skin is loaded: a keypad laid out for a 120 x 160 LCD.
const SkinKeyRect kBuiltInKeys[26] = {
    {MH_KEY_SOFT1, 10, 180, 30, 16, "SOFT1"},
    {MH_KEY_UP, 60, 176, 30, 14, "UP"},
    {MH_KEY_SOFT2, 110, 180, 30, 16, "SOFT2"},
    {MH_KEY_LEFT, 40, 192, 20, 20, "LEFT"},
    {MH_KEY_SELECT, 62, 192, 26, 20, "SELECT"},
    {MH_KEY_RIGHT, 90, 192, 20, 20, "RIGHT"},
    {MH_KEY_DOWN, 60, 214, 30, 14, "DOWN"},
    {MH_KEY_SEND, 10, 204, 30, 16, "SEND"},
    {MH_KEY_END, 110, 204, 30, 16, "END"},
    {MH_KEY_CLEAR, 110, 228, 30, 16, "CLEAR"},
    {MH_KEY_POWER, 10, 228, 30, 16, "POWER"},
    {'1', 15, 250, 36, 18, "1"},
    {'2', 57, 250, 36, 18, "2"},
    {'3', 99, 250, 36, 18, "3"},
    {'4', 15, 272, 36, 18, "4"},
    {'5', 57, 272, 36, 18, "5"},
    {'6', 99, 272, 36, 18, "6"},
    {'7', 15, 294, 36, 18, "7"},
    {'8', 57, 294, 36, 18, "8"},
    {'9', 99, 294, 36, 18, "9"},
    {'*', 15, 316, 36, 18, "*"},
    {'0', 57, 316, 36, 18, "0"},
    {'#', 99, 316, 36, 18, "#"},
    {MH_KEY_SIDE_UP, 0, 60, 6, 20, "SIDE_UP"},
    {MH_KEY_SIDE_DOWN, 0, 84, 6, 20, "SIDE_DOWN"},
    {MH_KEY_SIDE_SEL, 0, 108, 6, 20, "SIDE_SEL"},
};

SkinFile g_skin;
// Decides between the built-in keys and g_skin.keys; it is not set back once a load has got this
// far.
bool g_skinLoaded = false;
std::vector<uint16_t> g_lcdBuffer; // lives until the process ends

// Why a line stopped the loading; the loader prints it and answers -1.
struct Stop {
    const char* message;
};

// Walks one line's value; positions are byte indexes into it.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : text_(text) {}

    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    // Unchecked: callers move on only after peek() has shown a character, since rest() and token()
    // need a position no greater than the text's size.
    void advance() { ++pos_; }
    size_t position() const { return pos_; }
    std::string_view rest() const { return text_.substr(pos_); }

    // Answers how many blanks were passed, which lets callers demand a separator by testing for 0.
    size_t skipBlanks() {
        size_t start = pos_;
        while (!atEnd() && skinIsBlank(text_[pos_])) ++pos_;
        return pos_ - start;
    }

    // Text up to the next blank (or one of `alsoStop`), not consumed past it.
    std::string_view token(char alsoStop = '\0') {
        size_t start = pos_;
        while (!atEnd() && !skinIsBlank(text_[pos_]) &&
               (alsoStop == '\0' || text_[pos_] != alsoStop))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

private:
    std::string_view text_;
    size_t pos_ = 0;
};

// Leading decimal number: optional sign and digits, no digits give 0; clamped to int32.
int32_t leadingNumber(std::string_view text) {
    size_t i = 0;
    bool negative = false;
    // A sign is consumed even when no digit follows, so a lone "-" gives 0. Text after the digits
    // is ignored: "512K" gives 512.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Capped after each digit so that a long run of digits cannot overflow the 64-bit value.
        // The cap is 2147483648, one above INT32_MAX, so that -2147483648 can still be reached; a
        // positive value is brought down by one below.
        if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
    }
    if (negative) value = -value;
    if (value > INT32_MAX) value = INT32_MAX;
    return static_cast<int32_t>(value);
}

// One of the four corner numbers of a SCREEN or KEY line: it must be followed by blanks and
// more text.
bool readCorner(LineCursor& cur, int32_t& out) {
    std::string_view tok = cur.token();
    out = leadingNumber(tok);
    // For "10 20 39 39 MH_KEY_1" each of the four numbers passes, as the name follows the last
    // one. A line that ends after a number fails.
    if (cur.skipBlanks() == 0 || cur.atEnd()) return false;
    return true;
}

class SkinParser {
public:
    SkinParser(SkinFile& skin, std::string& messages) : skin_(skin), messages_(messages) {}

    void line(std::string_view text) {
        LineCursor cur(text);
        cur.skipBlanks();
        if (cur.atEnd()) return;
        std::string_view keyword = cur.token();
        // A key word without a value is dropped silently; if the part is required, missingPart
        // reports it at the end of the file.
        if (cur.atEnd()) return;
        cur.skipBlanks();
        if (cur.atEnd()) return;
        // Runs to the end of the line, trailing blanks included, so kept texts such as the model
        // name hold them too.
        std::string_view value = cur.rest();

        if (keyword == "MODEL") {
            keepText(skin_.model, skin_.hasModel, value, "SKIN File has Several Model Name\n");
        } else if (keyword == "VER") {
            keepText(skin_.version, skin_.hasVersion, value, "SKIN File has Several Version\n");
        } else if (keyword == "MEMORY") {
            memory(value);
        } else if (keyword == "BMP_UP") {
            keepText(skin_.bmpUp, skin_.hasBmpUp, value, "SKIN File has Several BMP_UP\n");
        } else if (keyword == "BMP_DN") {
            // This key word, LED and SOCKET only add a notice; the load goes on.
            messages_ += "BMP_DN not Support! Yet!\n";
        } else if (keyword == "FONT_DLL") {
            keepText(skin_.fontDll, skin_.hasFontDll, value, "SKIN File has Several FontDLL\n");
        } else if (keyword == "SCREEN") {
            screen(value);
        } else if (keyword == "LED") {
            messages_ += "LED Not Yet!\n";
        } else if (keyword == "SOCKET") {
            messages_ += "SOCKET Not Yet!\n";
        } else if (keyword == "KEY") {
            key(value);
        }
        // SOUND and unknown key words are accepted without effect.
    }

private:
    void keepText(std::string& slot, bool& has, std::string_view value, const char* several) {
        // The flag, not the text, tells whether the key word was seen. A second line is an error
        // rather than an override.
        if (has) throw Stop{several};
        slot.assign(value);
        has = true;
    }

    void memory(std::string_view value) {
        // 0 stands for not given. No accepted value can be 0, because 100 and below are refused,
        // so a second MEMORY line is always noticed.
        if (skin_.memoryKb != 0) throw Stop{"SKIN File has Several MEMOTY\n"};
        int32_t kb = leadingNumber(value);
        if (kb <= 100) throw Stop{"SKIN File has Small Memory Size(<100K)\n"};
        // Widened before multiplying: leadingNumber can return INT32_MAX, and 1024 times that does
        // not fit 32 bits.
        if (int64_t{kb} * 1024 > kHeapArrayBytes)
            throw Stop{"SKIN File has Large Memory Size(>1228K)\n"};
        skin_.memoryKb = kb;
    }

    void screen(std::string_view value) {
        // All four corners 0 means not set yet, the same test missingPart uses.
        if (skin_.screenX1 || skin_.screenY1 || skin_.screenX2 || skin_.screenY2)
            throw Stop{"SKIN File has Several SCREEN_0\n"};
        const char* corrupted = "SKIN File SCREEN Corrupted!\n";
        LineCursor cur(value);
        int32_t c[4];
        for (int32_t& v : c)
            if (!readCorner(cur, v)) throw Stop{corrupted};
        std::string_view name = cur.token();
        // At least one blank has to follow the name, so a line that ends right after SCREEN_0 is
        // refused.
        if (cur.skipBlanks() == 0) throw Stop{corrupted};
        if (name == "SCREEN_0") {
            // Keep the LCD allocation sane; the window checks it against the picture.
            int64_t w = int64_t{c[2]} - c[0] + 1, h = int64_t{c[3]} - c[1] + 1;
            if (c[0] < 0 || c[1] < 0 || w > kSkinMaxLcdSide || h > kSkinMaxLcdSide)
                throw Stop{corrupted};
            // Only the upper size limit and the top left corner have been checked so far; inverted
            // or empty areas are left to missingPart.
            skin_.screenX1 = c[0];
            skin_.screenY1 = c[1];
            skin_.screenX2 = c[2];
            skin_.screenY2 = c[3];
        } else if (name == "SCREEN_1") {
            messages_ += "Screen_0 Not Yet!\n";
        }
    }

    // Takes one key name or two joined by "##", with or without blanks around the marks. Both
    // names get the same rectangle and become separate entries: "10 20 39 39 MH_KEY_1##MH_KEY_2"
    // stores two keys at 10, 20 of size 30 x 20.
    void key(std::string_view value) {
        const char* corrupted = "SKIN File KEY Corrupted!\n";
        LineCursor cur(value);
        int32_t c[4];
        for (int32_t& v : c)
            if (!readCorner(cur, v)) throw Stop{corrupted};
        // Corners are inclusive, hence the + 1: 10 to 39 is 30 wide. The difference is taken in 64
        // bits because two extreme corners can exceed 32.
        int64_t w = int64_t{c[2]} - c[0] + 1, h = int64_t{c[3]} - c[1] + 1;
        if (w > INT32_MAX || w < INT32_MIN || h > INT32_MAX || h < INT32_MIN) throw Stop{corrupted};
        SkinKeyRect rect{0, c[0], c[1], static_cast<int32_t>(w), static_cast<int32_t>(h), nullptr};

        // Stored before the rest of the line is checked, so a later error leaves this key in a
        // SkinFile that the caller has to discard.
        collect(rect, cur.token('#'), corrupted);
        // The name ended with the line, so there is just one key.
        if (cur.atEnd()) return;
        if (cur.peek() == '#') {
            cur.advance();
            if (cur.peek() != '#') throw Stop{corrupted};
            cur.advance();
        } else {
            // The name ended at a blank: blanks alone may follow, or the two marks of a second
            // name.
            cur.skipBlanks();
            if (cur.atEnd()) return;
            if (cur.peek() != '#') throw Stop{corrupted};
            cur.advance();
            if (cur.peek() != '#') throw Stop{corrupted};
            cur.advance();
        }
        cur.skipBlanks();
        // The rest of the line is the name, so trailing blanks make it unknown and stop the load;
        // so does an empty rest after the marks.
        collect(rect, cur.rest(), corrupted);
    }

    void collect(SkinKeyRect rect, std::string_view name, const char* corrupted) {
        int32_t code = skinKeyCode(name);
        // Each code may appear once in the whole file, which also refuses the same name on both
        // sides of "##".
        if (code == kSkinUnknownKey || defined(code)) throw Stop{corrupted};
        rect.code = code;
        // The last member stays null for keys from a file, while the built-in ones carry a label
        // there.
        skin_.keys.push_back(rect);
    }

    // skinKeyDefined: whether a key collected so far has this code.
    bool defined(int32_t code) const {
        for (const SkinKeyRect& k : skin_.keys)
            if (k.code == code) return true;
        return false;
    }

    SkinFile& skin_;
    std::string& messages_;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

int32_t skinKeyCode(std::string_view name) {
    for (const KeyName& k : kKeyNames)
        if (name == k.name) return k.code;
    return kSkinUnknownKey;
}

bool skinIsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

// Answers the length of the next line that is not empty, -1 at the end of the file or -2 for a
// line that is too long. A last line without a line feed is still returned, and the following call
// gives -1.
int32_t skinReadLine(std::FILE* file, std::string& line) {
    for (;;) {
        line.clear();
        bool any = false;
        int ch;
        while ((ch = std::getc(file)) != EOF) {
            any = true;
            if (ch == '\n') break;
            line.push_back(static_cast<char>(ch));
            // A line past the buffer ends the reading here: the rest may never end.
            if (static_cast<int32_t>(line.size()) > kSkinLineBytes) return -2;
        }
        if (!any) return -1;
        // Text mode: a CR before the LF is part of the line end.
        if (ch == '\n' && !line.empty() && line.back() == '\r') line.pop_back();
        if (static_cast<int32_t>(line.size()) >= kSkinLineBytes) return -2;
        if (!line.empty()) return static_cast<int32_t>(line.size());
        if (ch == EOF) return -1;
    }
}

namespace {

// What a file must be to be read whole as a skin or its picture: a regular file (a FIFO, a
// device or a directory could block or never end). Null, or the reason.
const char* notAFile(int fd) {
    // Looks at the open descriptor rather than the path, so the file checked is the very one that
    // is read.
    struct stat st;
    if (fstat(fd, &st) != 0) return "it cannot be read";
    if (S_ISDIR(st.st_mode)) return "it is a directory";
    if (!S_ISREG(st.st_mode)) return "it is no regular file";
    return nullptr;
}

// The part a skin lacks or has wrong, or null for a whole one.
const char* missingPart(const SkinFile& skin) {
    bool screen = skin.screenX1 || skin.screenY1 || skin.screenX2 || skin.screenY2;
    if (!screen) return "SKIN File has no SCREEN_0\n";
    // Equal corners are refused as well, so the LCD buffer made from an accepted skin is not
    // empty.
    if (skin.screenX2 <= skin.screenX1 || skin.screenY2 <= skin.screenY1)
        return "SKIN File SCREEN_0 has its corners inverted or no area\n";
    if (!skin.hasModel) return "SKIN File has no MODEL\n";
    if (!skin.hasVersion) return "SKIN File has no VER\n";
    if (!skin.hasBmpUp) return "SKIN File has no BMP_UP\n";
    if (skin.keys.empty()) return "SKIN File has no KEY\n";
    return nullptr;
}

} // namespace

int32_t skinParse(const char* path, SkinFile& skin, std::string& messages) {
    skin = SkinFile{};
    // O_NONBLOCK keeps the open itself from hanging on a FIFO without a writer, before notAFile
    // can reject it. O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        messages += "Not Found SKIN File(";
        messages += path;
        messages += ")\n";
        return -1;
    }
    if (const char* why = notAFile(fd)) {
        close(fd);
        messages += "SKIN File(";
        messages += path;
        messages += ") cannot be used: ";
        messages += why;
        messages += "\n";
        return -1;
    }
    // From here the stream owns the descriptor and closes it on every return; only when fdopen
    // fails must it be closed by hand.
    std::unique_ptr<std::FILE, FileCloser> file(fdopen(fd, "rb"));
    if (!file) {
        close(fd);
        messages += "Not Found SKIN File(";
        messages += path;
        messages += ")\n";
        return -1;
    }
    return skinParseStream(file.get(), skin, messages);
}

int32_t skinParseStream(std::FILE* file, SkinFile& skin, std::string& messages) {
    skin = SkinFile{};
    SkinParser parser(skin, messages);
    std::string line;
    int32_t n;
    // Stop does not leave this function: its text joins the notices gathered so far and the result
    // is -1. The stream stays open for its owner.
    try {
        while ((n = skinReadLine(file, line)) != -1) {
            if (n == -2) throw Stop{"SKIN File has Too Long Line(>1023)\n"};
            parser.line(line);
        }
    } catch (const Stop& stop) {
        messages += stop.message;
        return -1;
    }
    if (const char* missing = missingPart(skin)) {
        messages += missing;
        return -1;
    }
    return 0;
}

int32_t skinLoad(const char* path, int32_t* heapSize, bool heapSizeGiven) {
    std::string found = skinFindFile(path ? path : "");
    SkinFile skin;
    std::string messages;
    int32_t result = skinParse(found.c_str(), skin, messages);
    // Printed on success too, since notices do not fail a load. The text goes through "%s" because
    // it can contain the path, where a percent sign would be read as a format.
    if (!messages.empty()) osDepPrintf("%s", messages.c_str());
    if (result != 0) return -1;

    if (!heapSizeGiven && heapSize) *heapSize = skinHeapBytes(skin);
    // The picture is looked up where the skin file lies, as well as where the skin names it.
    skin.bmpUp = skinFindPicture(found, skin.bmpUp);
    g_skin = std::move(skin);
    g_skinLoaded = true;

    int32_t w = g_skin.lcdWidth(), h = g_skin.lcdHeight();
    // One 16-bit value per pixel, all zero. The storage can move on resizing, so the frame buffer
    // is given its address again right after.
    g_lcdBuffer.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    MH_fbSetLcdBuffer(g_lcdBuffer.data());
    MH_fbSetLcdSize(w, h);

    // A skin without FONT_DLL uses the default name; failing to bind the library ends in
    // emulatorExit instead of a -1.
    const char* font = g_skin.hasFontDll ? g_skin.fontDll.c_str() : "defaultFont.dll";
    if (fontLibraryBind(font) != 0) {
        osDepPrintf("Emulator can not Load Font DLL(%s)!\n", font);
        emulatorExit(1);
    }
    return 0;
}

const SkinFile& skinCurrent() {
    return g_skin;
}

// Points into g_skin.keys without copying, so a table taken earlier must not be used after another
// successful skinLoad.
SkinKeyTable skinKeyTable() {
    if (!g_skinLoaded) return {kBuiltInKeys, 26};
    return {g_skin.keys.data(), static_cast<int32_t>(g_skin.keys.size())};
}

int32_t skinHeapBytes(const SkinFile& skin) {
    // 512 in the file gives 524288 bytes; the parser's upper limit has already bounded the
    // product.
    return skin.memoryKb != 0 ? skin.memoryKb * 1024 : kDefaultHeapBytes;
}
