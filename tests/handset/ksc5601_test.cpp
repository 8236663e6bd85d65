#include "handset/services/ksc5601.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

namespace {

// iconv's reading of a byte string, as UCS-2 values; empty when iconv refuses it.
std::vector<uint16_t> iconvDecode(const char* charset, const std::string& bytes) {
    iconv_t cd = iconv_open("UCS-2BE", charset);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1)) << charset;
    std::string in = bytes;
    char out[64];
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out;
    size_t outLeft = sizeof out;
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    std::vector<uint16_t> values;
    if (rc == static_cast<size_t>(-1) || inLeft != 0) return values;
    for (char* p = out; p + 1 < outPtr; p += 2)
        values.push_back(
            static_cast<uint16_t>(static_cast<uint8_t>(p[0]) << 8 | static_cast<uint8_t>(p[1])));
    return values;
}

// The EUC-KR bytes iconv writes for one UCS-2 value; empty when it has none.
std::string iconvEncode(const char* charset, uint16_t value) {
    iconv_t cd = iconv_open(charset, "UCS-2BE");
    char in[2] = {static_cast<char>(value >> 8), static_cast<char>(value)};
    char out[8];
    char* inPtr = in;
    size_t inLeft = 2;
    char* outPtr = out;
    size_t outLeft = sizeof out;
    size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return "";
    return std::string(out, outPtr);
}

std::string iconvUtf8ToEucKr(const std::string& utf8) {
    iconv_t cd = iconv_open("EUC-KR", "UTF-8");
    std::string in = utf8;
    std::string out(in.size() * 2 + 8, '\0');
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

TEST(Ksc5601, EdgeCasesConvertBothWays) {
    struct Case {
        uint16_t code, ucs;
    } roundTrips[] = {
        {0xB0A1, 0xAC00}, // first syllable
        {0xC8FE, 0xD79D}, // last syllable
        {0xA4A1, 0x3131}, // first jamo
        {0xA4D4, 0x3164}, // Hangul filler
        {0xA4FE, 0x318E}, // last jamo
        {0xA1A1, 0xE1A1}, // symbol rows ride the private-use area
        {0xACFE, 0xECFE}, {0x0041, 0x0041},
    };
    for (const Case& c : roundTrips) {
        EXPECT_EQ(ksc5601ToUcs2Char(c.code), c.ucs) << std::hex << c.code;
        EXPECT_EQ(ucs2ToKsc5601Char(c.ucs), c.code) << std::hex << c.ucs;
    }
    struct OneWay {
        uint16_t from, to;
    } decodes[] = {{0xCAA1, 0x20}, {0xB0A0, 0x20}, {0xC9A1, 0x20}, {0xFEA1, 0x20}, {0xADA1, 0x20}},
      encodes[] = {
          {0xD7A3, 0x20},   // a syllable outside KS X 1001
          {0x4E00, 0x20},   // Hanja: its low byte would be NUL
          {0x00E9, 0x20},   // its low byte would be a stray lead byte
          {0x0100, 0x20},   //
          {0x3190, 0x20},   // just past the jamo
          {0xE4A1, 0xA4A1}, // the private-use form of a jamo is the jamo
          {0xF000, 0x20},
      };
    for (const OneWay& c : decodes)
        EXPECT_EQ(ksc5601ToUcs2Char(c.from), c.to) << std::hex << c.from;
    for (const OneWay& c : encodes)
        EXPECT_EQ(ucs2ToKsc5601Char(c.from), c.to) << std::hex << c.from;
}

// Every two-byte code against glibc's EUC-KR. The intended differences, by row:
//   0xA1..0xAC except 0xA4  symbols: carried through U+E1A1..U+ECFE, not decoded
//   0xCA..0xFD              Hanja: a blank
//   every other code        a blank (iconv has nothing there, or user-defined rows)
TEST(Ksc5601, EveryCodeDecodesAsIconvApartFromTheListedDifferences) {
    int same = 0;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int trail = 0; trail <= 0xFF; ++trail) {
            uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
            uint16_t ours = ksc5601ToUcs2Char(code);
            bool validTrail = trail >= 0xA1 && trail <= 0xFE;
            bool hangul = validTrail && (lead == 0xA4 || (lead >= 0xB0 && lead <= 0xC8));
            bool symbol = validTrail && lead >= 0xA1 && lead <= 0xAC && lead != 0xA4;
            if (hangul) {
                std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
                auto theirs = iconvDecode("EUC-KR", bytes);
                ASSERT_EQ(theirs.size(), 1u) << std::hex << code;
                EXPECT_EQ(ours, theirs[0]) << std::hex << code;
                same += ours == theirs[0];
            } else if (symbol) {
                EXPECT_EQ(ours, (lead | 0xE0) << 8 | trail) << std::hex << code;
            } else {
                EXPECT_EQ(ours, 0x20) << std::hex << code;
            }
        }
    }
    EXPECT_EQ(same, 2444);
    for (int byte = 0; byte < 0x80; ++byte) {
        auto theirs = iconvDecode("EUC-KR", std::string(1, static_cast<char>(byte)));
        ASSERT_EQ(theirs.size(), 1u);
        EXPECT_EQ(ksc5601ToUcs2Char(static_cast<uint16_t>(byte)), theirs[0]);
    }
}

TEST(Ksc5601, EveryValueEncodesAsIconvForHangul) {
    for (int v = 0; v <= 0xFFFF; ++v) {
        auto value = static_cast<uint16_t>(v);
        uint16_t ours = ucs2ToKsc5601Char(value);
        std::string theirs = iconvEncode("EUC-KR", value);
        bool hangul =
            theirs.size() == 2 &&
            (static_cast<uint8_t>(theirs[0]) == 0xA4 ||
             (static_cast<uint8_t>(theirs[0]) >= 0xB0 && static_cast<uint8_t>(theirs[0]) <= 0xC8));
        if (v < 0x80) {
            EXPECT_EQ(ours, v);
        } else if (hangul) {
            EXPECT_EQ(ours, static_cast<uint8_t>(theirs[0]) << 8 | static_cast<uint8_t>(theirs[1]))
                << std::hex << v;
        } else if (v >= 0xE1A0 && v <= 0xECFF) {
            EXPECT_EQ(ours, v & 0xAFFF) << std::hex << v;
        } else {
            EXPECT_EQ(ours, 0x20) << std::hex << v;
        }
    }
}

TEST(Ksc5601, StringsFollowTheLeadByteRule) {
    const uint8_t mixed[] = {0x41, 0xB0, 0xA1, 0x42};
    uint16_t values[4] = {};
    ASSERT_EQ(ksc5601StringToUcs2(mixed, 4, values, 4), 3);
    EXPECT_EQ(values[0], 0x41);
    EXPECT_EQ(values[1], 0xAC00);
    EXPECT_EQ(values[2], 0x42);
    EXPECT_EQ(ksc5601StringToUcs2(mixed, 4, values, 2), kKscShortBuffer);

    const uint8_t cut[] = {0x41, 0xB0}; // a lead byte at the end is dropped
    EXPECT_EQ(ksc5601StringToUcs2(cut, 2, values, 4), 1);
    EXPECT_EQ(ksc5601StringToUcs2(cut, 0, values, 0), 0);

    const uint16_t text[] = {0x41, 0xAC00};
    uint8_t bytes[4] = {};
    EXPECT_EQ(ucs2StringToKsc5601(text, 2, bytes, 2), kKscShortBuffer);
    ASSERT_EQ(ucs2StringToKsc5601(text, 2, bytes, 3), 3);
    EXPECT_EQ(bytes[0], 0x41);
    EXPECT_EQ(bytes[1], 0xB0);
    EXPECT_EQ(bytes[2], 0xA1);
    EXPECT_EQ(ucs2Ksc5601Length(text, 2), 3);

    const uint16_t hanja[] = {0x4E00, 0x00E9};
    ASSERT_EQ(ucs2StringToKsc5601(hanja, 2, bytes, 4), 2);
    EXPECT_EQ(bytes[0], ' ');
    EXPECT_EQ(bytes[1], ' ');

    int32_t length = 0;
    const uint8_t pair[] = {0xB0, 0xA1, 0x00};
    EXPECT_EQ(ksc5601DecodeChar(pair, 0, &length), 0xAC00);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(ksc5601DecodeChar(mixed, 0, &length), 0x41);
    EXPECT_EQ(length, 1);
}

TEST(Ksc5601, CppTextsBecomeTheBytesIconvWrites) {
    const char* message = "오류: Heap크기는 최소 %dKB이상이어야 합니다.";
    const char* text = ksc(message);
    EXPECT_EQ(std::string(text), iconvUtf8ToEucKr(message));
    EXPECT_EQ(ksc(message), text); // converted once
    EXPECT_EQ(std::string(ksc("※ 한글·漢字")), iconvUtf8ToEucKr("※ 한글·漢字"));
    EXPECT_EQ(utf8ToKsc("a\xF0\x9F\x98\x80"
                        "b"),
              "a?b");                  // not in KS X 1001
    EXPECT_EQ(utf8ToKsc("\xC3"), "?"); // cut sequence
    EXPECT_EQ(utf8ToKsc("\xFF"
                        "a"),
              "?a");
}

TEST(Ksc5601, ConsoleDecodingShowsUtf8) {
    struct Case {
        std::string bytes, utf8;
    } cases[] = {
        {utf8ToKsc("한글 text"), "한글 text"},
        {utf8ToKsc("漢字※"), "漢字※"}, // the console shows every KS X 1001 character
        {"\x81\x41", "갂"},            // and the code page 949 extension
        {"\xC9"
         "A",
         "\xEF\xBF\xBD"
         "A"}, // a lead byte without its trail keeps the next byte
        {"\x80\xFF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xB0", ""}, // a lead byte at the end waits for its trail
    };
    for (const Case& c : cases) {
        KscToUtf8Stream stream;
        std::string out;
        stream.feed(c.bytes.data(), c.bytes.size(), out);
        EXPECT_EQ(out, c.utf8);
    }

    KscToUtf8Stream stream;
    std::string out;
    std::string han = utf8ToKsc("한");
    stream.feed(han.data(), 1, out);
    EXPECT_EQ(out, "");
    stream.feed(han.data() + 1, 1, out);
    EXPECT_EQ(out, "한");
}

} // namespace

// File names: the host gets the UTF-8 of a handset name only when the handset's converter
// brings its bytes back unchanged, and a host name comes back only when it has such a form.
TEST(Ksc5601, FileNamesCrossToTheHostOnlyWhereTheyComeBackUnchanged) {
    const struct {
        const char* what;
        std::string ksc;
        const char* utf8; // null: refused
    } cases[] = {
        {"ASCII", "a.txt", "a.txt"},
        {"Hangul", "\xC7\xD1\xB1\xDB", "\xED\x95\x9C\xEA\xB8\x80"}, // 한글
        {"a symbol", "\xA1\xD8", "\xE2\x80\xBB"},                   // ※
        {"Hanja", "\xCA\xA1", nullptr},                             // 伽
        {"a lead byte at the end", "a\xB0", nullptr},
        {"a lead without its trail",
         "\xB0"
         "a",
         nullptr},
        {"an empty symbol code", "\xA2\xF0", nullptr},
        {"a code page 949 extension", "\x81\x41", nullptr},
        {"the empty name", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string utf8 = "unchanged";
        EXPECT_EQ(kscNameToUtf8(c.ksc, utf8), c.utf8 != nullptr);
        if (c.utf8) {
            EXPECT_EQ(utf8, c.utf8);
            std::string back;
            ASSERT_TRUE(utf8NameToKsc(utf8, back));
            EXPECT_EQ(back, c.ksc);
        }
    }
    const char* noForm[] = {"\xE6\xBC\xA2", // 漢
                            "caf\xC3\xA9",  // é
                            "\xF0\x9F\x98\x80", "\xC3", "\xC0\xAF"};
    for (const char* name : noForm) {
        std::string ksc = "unchanged";
        EXPECT_FALSE(utf8NameToKsc(name, ksc)) << name;
        EXPECT_EQ(ksc, "unchanged");
    }
    std::string ksc;
    EXPECT_TRUE(utf8NameToKsc("what?", ksc));
    EXPECT_EQ(ksc, "what?");
}
