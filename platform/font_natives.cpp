// Natives of org.kwis.msp.lcdui.Font: metrics of the font library's font for the Font's face,
// style and size.
#include "graphics/gfx.h"
#include "platform/lcdui_natives.h"

using namespace lcdui;

// Measures text for Java. Each native turns its Font object into the library's font with fontOf
// and pushes one int. The width natives first get the characters and their count from a char, an
// array or a string and check the range, then leave the measuring to gfx_unicode_string_width;
// nothing is kept between calls.
HM_NATIVE(Java_org_kwis_msp_lcdui_Font_charWidth) {
    NativeArgs a(1, true);
    const uint16_t ch = uint16_t(a.i(0));
    nativePush(uint32_t(gfx_unicode_string_width(fontOf(a.self()), &ch, 1)));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Font_charsWidth) {
    NativeArgs a(3, true);
    Ref data = a.ref(0);
    const int64_t offset = a.i(1), length = a.i(2);
    uint32_t n;
    const auto* chars = reinterpret_cast<const uint16_t*>(primitiveArray(data, kCharArray, &n));
    if (!data || !chars) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    // The sum is made in 64 bits and cannot wrap. Offset 0 passes even for an empty array, whose
    // width is 0; otherwise offset must name an element: with n = 5, (4, 1) passes and (5, 0)
    // throws.
    if (offset < 0 || (offset > 0 && offset >= n) || offset + length > n || length < 0) {
        throwPreallocated(PRE_ARRAY_INDEX);
        return;
    }
    const int32_t width =
        n == 0 ? 0 : gfx_unicode_string_width(fontOf(a.self()), chars + offset, int32_t(length));
    nativePush(uint32_t(width));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Font_stringWidth) {
    NativeArgs a(1, true);
    Ref s = a.ref(0);
    const uint16_t* chars;
    int32_t count;
    if (!s || !stringChars(s, &chars, &count)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    nativePush(uint32_t(gfx_unicode_string_width(fontOf(a.self()), chars, count)));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Font_substringWidth) {
    NativeArgs a(3, true);
    Ref s = a.ref(0);
    const int64_t offset = a.i(1), length = a.i(2);
    const uint16_t* chars;
    int32_t count;
    if (!s || !stringChars(s, &chars, &count)) {
        throwPreallocated(PRE_NULL_POINTER);
        return;
    }
    // Stricter than charsWidth: an empty string throws even for offset 0 and length 0.
    if (offset < 0 || offset >= count || offset + length > count || length < 0) {
        throwNew("java/lang/StringIndexOutOfBoundsException");
        return;
    }
    nativePush(
        uint32_t(gfx_unicode_string_width(fontOf(a.self()), chars + offset, int32_t(length))));
}

HM_NATIVE(Java_org_kwis_msp_lcdui_Font_getBaselinePosition) {
    NativeArgs a(0, true);
    nativePush(uint32_t(MH_fntGetFontAscent(fontOf(a.self()))));
}

// One pixel of spacing under every line, as the handset shows text.
HM_NATIVE(Java_org_kwis_msp_lcdui_Font_getHeight) {
    NativeArgs a(0, true);
    nativePush(uint32_t(MH_fntGetFontHeight(fontOf(a.self())) + 1));
}
