/*
 * Converts handset text between KS C 5601 bytes, UCS-2 and UTF-8 by two separate routes. The UCS-2
 * functions use kKscForward plus arithmetic on the symbol rows, and turn what they cannot express
 * into a blank. The UTF-8 functions use the code page 949 table and a reverse table built from it
 * on first use, and mark a failure with '?' or U+FFFD. The file-name functions run both routes and
 * compare the results, so a name with a substituted character is refused. KscToUtf8Stream keeps a
 * lead byte between calls, and ksc() keeps its converted texts under a mutex.
 */
#include "handset/services/ksc5601.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "handset/services/ksc5601_tables.h"

namespace {

constexpr uint16_t kBlank = 0x20;
// The jamo row takes the 94 entries before it; with 25 syllable rows of 94 that makes the table's
// 2444.
constexpr int kSyllableFirst = 94; // forward-table index of 0xB0A1

bool isTrail(int trail) {
    return trail >= 0xA1 && trail <= 0xFE;
}

// Writes at most three bytes, so c must be below 0x10000; the callers pass 16-bit values. U+AC00
// becomes EA B0 80.
void appendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Code page 949 character of a byte pair, 0 when the pair is none.
uint16_t cp949Char(int lead, int trail) {
    if (lead < kCp949LeadFirst || lead >= kCp949LeadFirst + kCp949Leads) return 0;
    if (trail < kCp949TrailFirst || trail >= kCp949TrailFirst + kCp949Trails) return 0;
    // Rows of 190 trails, one row for each lead: 0xB0A1 is entry 47 * 190 + 96 = 9026.
    return kCp949ToUnicode[(lead - kCp949LeadFirst) * kCp949Trails + (trail - kCp949TrailFirst)];
}

// UCS-2 to the full KS X 1001 code, for texts written in C++.
class ReverseTable {
public:
    static const ReverseTable& get() {
        static const ReverseTable table;
        return table;
    }
    uint16_t find(uint32_t c) const {
        // Pairing the character with code 0 makes the search stop at its first pair. The cast
        // drops high bits, so U+1AC00 would match U+AC00 without the range test below.
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(),
                                   std::pair<uint16_t, uint16_t>(static_cast<uint16_t>(c), 0));
        if (c > 0xFFFF || it == pairs_.end() || it->first != c) return 0;
        return it->second;
    }

private:
    ReverseTable() {
        // Only leads and trails from 0xA1 up are scanned, so the syllables that code page 949 adds
        // outside KS X 1001 are not found and become '?' in utf8ToKsc.
        for (int lead = 0xA1; lead <= 0xFE; ++lead)
            for (int trail = 0xA1; trail <= 0xFE; ++trail)
                if (uint16_t c = cp949Char(lead, trail))
                    pairs_.emplace_back(c, static_cast<uint16_t>(lead << 8 | trail));
        std::sort(pairs_.begin(), pairs_.end());
    }
    std::vector<std::pair<uint16_t, uint16_t>> pairs_;
};

} // namespace

uint16_t ksc5601ToUcs2Char(uint16_t code) {
    if (code < 0x8000) return code;
    int lead = code >> 8;
    int trail = code & 0xFF;
    if (!isTrail(trail)) return kBlank;
    if (lead == 0xA4) return kKscForward[trail - 0xA1][1];
    if (lead >= 0xB0 && lead <= 0xC8)
        return kKscForward[kSyllableFirst + (lead - 0xB0) * 94 + (trail - 0xA1)][1];
    // Keeps the trail and moves the lead into the private-use range: 0xA1A1 becomes U+E1A1. Row
    // 0xA4 also lies in this range, so the jamo test has to come first.
    if (lead >= 0xA1 && lead <= 0xAC) return static_cast<uint16_t>((lead | 0xE0) << 8 | trail);
    return kBlank;
}

uint16_t ucs2ToKsc5601Char(uint16_t value) {
    if (value < 0x80) return value;
    if (value >= 0x3131 && value <= 0xD79D) {
        // The forward table is in UCS-2 order as well as in KS code order.
        const uint16_t(*first)[2] = kKscForward;
        const uint16_t(*last)[2] = kKscForward + kKscForwardCount;
        auto it = std::lower_bound(
            first, last, value, [](const uint16_t(&entry)[2], uint16_t v) { return entry[1] < v; });
        if (it != last && (*it)[1] == value) return (*it)[0];
        return kBlank;
    }
    // Undoes the symbol-row mapping by clearing bit 14: 0xE1A1 & 0xAFFF is 0xA1A1.
    if (value >= 0xE1A0 && value <= 0xECFF) return value & 0xAFFF;
    // Other characters below U+8000 have no one-byte form: their low byte would be a
    // different character or a stray lead byte.
    return kBlank;
}

int32_t ksc5601StringToUcs2(const uint8_t* bytes, int32_t count, uint16_t* out, int32_t outLength) {
    int32_t written = 0;
    for (int32_t i = 0; i < count;) {
        uint16_t code = bytes[i];
        if (code >= 0x80) {
            if (i + 1 >= count) break;
            code = static_cast<uint16_t>(code << 8 | bytes[i + 1]);
            i += 2;
        } else {
            i += 1;
        }
        // Tested before each write, so a short buffer keeps the characters converted so far
        // although the answer is negative.
        if (written >= outLength) return kKscShortBuffer;
        out[written++] = ksc5601ToUcs2Char(code);
    }
    return written;
}

int32_t ucs2StringToKsc5601(const uint16_t* values, int32_t count, uint8_t* out,
                            int32_t outLength) {
    int32_t written = 0;
    for (int32_t i = 0; i < count; ++i) {
        uint16_t code = ucs2ToKsc5601Char(values[i]);
        if (code & 0x8000) {
            // Both bytes must fit before either is written, so a full buffer never ends in half a
            // character.
            if (outLength - written < 2) return kKscShortBuffer;
            out[written++] = static_cast<uint8_t>(code >> 8);
            out[written++] = static_cast<uint8_t>(code);
        } else {
            if (outLength - written < 1) return kKscShortBuffer;
            out[written++] = static_cast<uint8_t>(code);
        }
    }
    return written;
}

int32_t ucs2Ksc5601Length(const uint16_t* values, int32_t count) {
    int32_t length = 0;
    for (int32_t i = 0; i < count; ++i) length += (ucs2ToKsc5601Char(values[i]) & 0x8000) ? 2 : 1;
    return length;
}

// When p[0] is 0x80 or more, p[1] is read as well, so the caller must make sure that it exists;
// the second argument is not consulted.
uint16_t ksc5601DecodeChar(const uint8_t* p, int32_t, int32_t* byteCount) {
    if (p[0] >= 0x80) {
        if (byteCount) *byteCount = 2;
        return ksc5601ToUcs2Char(static_cast<uint16_t>(p[0] << 8 | p[1]));
    }
    if (byteCount) *byteCount = 1;
    return p[0];
}

std::string utf8ToKsc(std::string_view utf8) {
    const ReverseTable& reverse = ReverseTable::get();
    std::string out;
    // The output never outgrows the input: a sequence of two or more bytes yields at most two, and
    // a bad byte yields one '?'.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        auto byte = static_cast<uint8_t>(utf8[i]);
        uint32_t c;
        size_t length;
        if (byte < 0x80) {
            c = byte;
            length = 1;
        } else if ((byte & 0xE0) == 0xC0) {
            c = byte & 0x1F;
            length = 2;
        } else if ((byte & 0xF0) == 0xE0) {
            c = byte & 0x0F;
            length = 3;
        } else if ((byte & 0xF8) == 0xF0) {
            c = byte & 0x07;
            length = 4;
        } else {
            out += '?';
            i += 1;
            continue;
        }
        // A sequence cut off by the end of the text gives a single '?' for all its remaining
        // bytes.
        if (i + length > utf8.size()) {
            out += '?';
            break;
        }
        bool valid = true;
        for (size_t k = 1; k < length; ++k) {
            auto next = static_cast<uint8_t>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) valid = false;
            c = c << 6 | (next & 0x3F);
        }
        if (!valid) {
            out += '?';
            // Only the first byte is given up, so the bytes after it are read again as possible
            // starts: E0 41 42 becomes "?AB".
            i += 1;
            continue;
        }
        i += length;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (uint16_t code = reverse.find(c)) {
            out += static_cast<char>(code >> 8);
            out += static_cast<char>(code & 0xFF);
        } else {
            out += '?';
        }
    }
    return out;
}

const char* ksc(const char* utf8) {
    static std::mutex mutex;
    // Never destroyed: texts handed out stay valid while the process ends.
    static auto* texts = new std::unordered_map<std::string, std::unique_ptr<std::string>>;
    std::lock_guard<std::mutex> guard(mutex);
    // The map holds pointers to the strings, so a rehash moves the pointers but not the text whose
    // c_str() was handed out earlier.
    auto& slot = (*texts)[utf8];
    if (!slot) slot = std::make_unique<std::string>(utf8ToKsc(utf8));
    return slot->c_str();
}

void KscToUtf8Stream::feed(const char* bytes, size_t count, std::string& out) {
    for (size_t i = 0; i < count; ++i) {
        int byte = static_cast<uint8_t>(bytes[i]);
        if (pendingLead_ >= 0) {
            // The waiting lead is cleared before the pair is tried, so a failed pair cannot leave
            // it behind. For B0 followed by a space the output is U+FFFD and then the space.
            int lead = pendingLead_;
            pendingLead_ = -1;
            if (uint16_t c = cp949Char(lead, byte)) {
                appendUtf8(out, c);
                continue;
            }
            // Not a pair: the lead alone is no character, and this byte starts afresh.
            appendUtf8(out, 0xFFFD);
        }
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else if (byte >= kCp949LeadFirst && byte < kCp949LeadFirst + kCp949Leads) {
            pendingLead_ = byte;
        } else {
            appendUtf8(out, 0xFFFD);
        }
    }
}

bool kscNameToUtf8(std::string_view ksc, std::string& utf8) {
    auto bytes = reinterpret_cast<const uint8_t*>(ksc.data());
    auto count = static_cast<int32_t>(ksc.size());
    std::vector<uint16_t> chars(ksc.size());
    // A dropped last lead byte makes the converted text shorter, and a character turned into a
    // blank changes its bytes; the comparison with the input below catches both.
    int32_t n = ksc5601StringToUcs2(bytes, count, chars.data(), count);
    std::string back(ksc.size(), '\0');
    if (n < 0 ||
        ucs2StringToKsc5601(chars.data(), n, reinterpret_cast<uint8_t*>(back.data()), count) !=
            count ||
        back != ksc) {
        return false;
    }
    // From here on utf8 is overwritten, even when the last test answers false.
    utf8.clear();
    // Whole pairs only, so no lead byte is left waiting.
    KscToUtf8Stream().feed(ksc.data(), ksc.size(), utf8);
    // A symbol-row code that KS X 1001 leaves empty has no character on the host.
    return utf8.find("\xEF\xBF\xBD") == std::string::npos;
}

bool utf8NameToKsc(std::string_view utf8, std::string& ksc) {
    std::string bytes = utf8ToKsc(utf8);
    std::string again;
    // The way back exposes each '?' that replaced a character, while a real '?' survives it. ksc
    // is assigned only after this test, so a refused name leaves it unchanged.
    if (!kscNameToUtf8(bytes, again) || again != utf8) return false;
    ksc = std::move(bytes);
    return true;
}
