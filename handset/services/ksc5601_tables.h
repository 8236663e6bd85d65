// Code tables of KS X 1001 and code page 949, generated at build time from the host's iconv
// by handset/services/tablegen/ksc5601_tablegen.cpp.
#pragma once

#include <cstdint>

// (KS code, UCS-2) of the Hangul compatibility jamo row 0xA4 and the 2350 Hangul syllables
// of rows 0xB0..0xC8, in KS code order (which is also UCS-2 order).
constexpr int kKscForwardCount = 2444;
extern const uint16_t kKscForward[kKscForwardCount][2];

// Code page 949 two-byte codes: lead 0x81..0xFE, trail 0x41..0xFE. 0 where no character.
constexpr int kCp949LeadFirst = 0x81;
constexpr int kCp949TrailFirst = 0x41;
constexpr int kCp949Leads = 0xFE - kCp949LeadFirst + 1;
constexpr int kCp949Trails = 0xFE - kCp949TrailFirst + 1;
extern const uint16_t kCp949ToUnicode[kCp949Leads * kCp949Trails];
