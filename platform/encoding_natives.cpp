// Natives of com.tolven.ostra.encoding.EUC_KR.Encoder and Decoder: Java characters to the
// handset's KS C 5601 bytes and back, one character or a range of an array at a time, over
// the handset layer's converter.
#include <algorithm>

#include "handset/services/ksc5601.h"
#include "platform/lcdui_objects.h"
#include "vm/class_table.h"
#include "vm/exception.h"
#include "vm/native.h"
#include "vm/nativestack.h"

namespace {

bool hanjaLead(uint8_t b) {
    return b >= 0xCA && b <= 0xFD;
}

// Leads of the symbol, Hangul and Hanja rows take the next byte with them.
bool twoByteLead(uint8_t b) {
    return (b >= 0xA1 && b <= 0xAC) || (b >= 0xB0 && b <= 0xC8) || hanjaLead(b);
}

// The elements of the array from `offset` and how many of them a conversion may use: at most
// `length`, never past the array's end. The offset must lie in the array (its end included);
// a negative length uses none. Throws and answers null for a null array, an array of another
// kind or an offset outside it.
template <typename T>
T* arrayRange(Ref array, int typeCode, int32_t offset, int32_t* length) {
    uint32_t count = 0;
    uint8_t* data = lcdui::primitiveArray(array, typeCode, &count);
    if (!data) {
        rvk_throw(preallocatedExceptions[array ? PRE_ARRAY_STORE : PRE_NULL_POINTER]);
        return nullptr;
    }
    if (offset < 0 || uint32_t(offset) > count) {
        rvk_throw(preallocatedExceptions[PRE_ARRAY_INDEX]);
        return nullptr;
    }
    *length = int32_t(std::clamp<int64_t>(*length, 0, int64_t(count) - offset));
    return reinterpret_cast<T*>(data) + offset;
}

// The converter's bytes for one character: lead << 8 | trail, or the one byte.
int32_t ucs2ToKSC5601(uint16_t c) {
    uint16_t code = ucs2ToKsc5601Char(c);
    return (code & 0x8000) ? code : (code & 0xFF);
}

// The first character the converter makes of the two bytes (lead itself below 0x80).
uint16_t ksc5601ToUcs2(uint8_t lead, uint8_t trail) {
    return lead < 0x80 ? lead : ksc5601ToUcs2Char(uint16_t(lead << 8 | trail));
}

// Characters to bytes while characters and room remain; answers the bytes written.
int32_t eucKrEncode(const uint16_t* src, int32_t srcLength, uint8_t* dst, int32_t room) {
    int32_t n = 0;
    for (int32_t i = 0; i < srcLength && n < room; i++) {
        uint16_t c = src[i];
        if (c < 256) {
            dst[n++] = uint8_t(c);
            continue;
        }
        int32_t code = ucs2ToKSC5601(c);
        // A one-byte answer for a character above 255 is the character's low byte alone (or
        // the blank of an unmapped one): no conversion of it.
        if (code < 0x100) {
            dst[n++] = '?';
            continue;
        }
        if (room - n < 2) {
            break;
        }
        dst[n++] = uint8_t(code >> 8);
        dst[n++] = uint8_t(code);
    }
    return n;
}

// Bytes to characters while bytes and room remain; answers the characters written.
int32_t eucKrDecode(const uint8_t* src, int32_t srcLength, uint16_t* dst, int32_t room) {
    int32_t i = 0;
    int32_t n = 0;
    while (i < srcLength && n < room) {
        uint8_t lead = src[i++];
        if (!twoByteLead(lead)) {
            dst[n++] = lead;
            continue;
        }
        // A lead byte that ends the input has no trail to read.
        if (i == srcLength) {
            dst[n++] = '?';
            break;
        }
        uint8_t trail = src[i++];
        dst[n++] =
            hanjaLead(lead) || trail <= 0xA0 || trail == 0xFF ? '?' : ksc5601ToUcs2(lead, trail);
    }
    return n;
}

// Pops (src, srcOffset, srcLength, dst, dstOffset, dstLength) and pushes what convert
// answers for the two ranges.
template <typename From, typename To>
void convertArrays(int srcType, int dstType,
                   int32_t (*convert)(const From*, int32_t, To*, int32_t)) {
    int32_t dstLength = nativePopInt();
    int32_t dstOffset = nativePopInt();
    Ref dst = nativePop();
    int32_t srcLength = nativePopInt();
    int32_t srcOffset = nativePopInt();
    Ref src = nativePop();
    const From* from = arrayRange<From>(src, srcType, srcOffset, &srcLength);
    if (!from) return;
    To* to = arrayRange<To>(dst, dstType, dstOffset, &dstLength);
    if (!to) return;
    nativePush(Slot(convert(from, srcLength, to, dstLength)));
}

} // namespace

HM_NATIVE(Java_com_tolven_ostra_encoding_EUC_1KR_Encoder_Toksc5601) {
    uint16_t c = uint16_t(nativePopInt());
    nativePush(Slot(ucs2ToKSC5601(c)));
}

HM_NATIVE(Java_com_tolven_ostra_encoding_EUC_1KR_Encoder_charToByte) {
    convertArrays<uint16_t, uint8_t>(lcdui::kCharArray, lcdui::kByteArray, eucKrEncode);
}

HM_NATIVE(Java_com_tolven_ostra_encoding_EUC_1KR_Decoder_Tounicode) {
    uint8_t trail = uint8_t(nativePopInt());
    uint8_t lead = uint8_t(nativePopInt());
    nativePush(Slot(ksc5601ToUcs2(lead, trail)));
}

HM_NATIVE(Java_com_tolven_ostra_encoding_EUC_1KR_Decoder_byteToChar) {
    convertArrays<uint8_t, uint16_t>(lcdui::kByteArray, lcdui::kCharArray, eucKrDecode);
}
