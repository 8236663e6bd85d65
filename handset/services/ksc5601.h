// KS C 5601 (EUC-KR bytes) and UCS-2. Handset text is KS C 5601: ASCII, the Hangul jamo row
// and the 2350 Hangul syllables of KS X 1001 convert exactly; symbol rows 0xA1..0xAC travel
// through the private-use range U+E1A1..U+ECFE; Hanja and everything else become a blank.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t kKscShortBuffer = -18;

// code: a byte, or lead << 8 | trail.
uint16_t ksc5601ToUcs2Char(uint16_t code);
// Answers a two-byte code with bit 15 set, or a one-byte code in the low byte.
uint16_t ucs2ToKsc5601Char(uint16_t value);

// Answers the number of values written, or kKscShortBuffer. A lead byte in the last
// position is dropped.
int32_t ksc5601StringToUcs2(const uint8_t* bytes, int32_t count, uint16_t* out, int32_t outLength);
// Answers the number of bytes written (no terminator), or kKscShortBuffer.
int32_t ucs2StringToKsc5601(const uint16_t* values, int32_t count, uint8_t* out, int32_t outLength);
// Bytes that ucs2StringToKsc5601 would write.
int32_t ucs2Ksc5601Length(const uint16_t* values, int32_t count);
// The character at p (a lead byte takes the next byte with it); byteCount gets 1 or 2.
uint16_t ksc5601DecodeChar(const uint8_t* p, int32_t ignored, int32_t* byteCount);

// C++ code writes the system's Korean texts as UTF-8 literals and passes them through ksc(),
// which converts each distinct text once (full KS X 1001) and keeps it for the life of the
// process:  osDepPrintf(ksc("오류: Heap크기는 최소 %dKB이상이어야 합니다."), 90);
// A character that KS X 1001 lacks becomes '?'.
const char* ksc(const char* utf8) __attribute__((format_arg(1)));
std::string utf8ToKsc(std::string_view utf8);

// Names of the handset's files on the host. A name's host form is the UTF-8 of its
// characters (as code page 949 reads them); false when the handset's own converter does not
// bring the bytes back unchanged (Hanja, a broken pair, a code of no character).
bool kscNameToUtf8(std::string_view ksc, std::string& utf8);
// The handset form of a host name; false when it has none (a character outside what
// kscNameToUtf8 accepts, or no UTF-8).
bool utf8NameToKsc(std::string_view utf8, std::string& ksc);

// KS C 5601 (read as code page 949, as a Korean console does) to UTF-8, fed piece by piece
// for the console: bytes that form no character become U+FFFD, and a lead byte at the end of
// one piece waits for the trail byte at the start of the next (Java console output comes a
// byte at a time).
class KscToUtf8Stream {
public:
    void feed(const char* bytes, size_t count, std::string& out);

private:
    int pendingLead_ = -1;
};
