package com.tolven.ostra.encoding.EUC_KR;

// The handset's KS C 5601 (EUC-KR) bytes to Java characters.
public class Decoder extends com.tolven.ostra.encoding.Decoder {
    // The character of the bytes lead and trail (lead itself when it is below 0x80).
    public static native int Tounicode(int lead, int trail);

    // Converts src[srcOffset, srcOffset + srcLength) into dst from dstOffset while bytes and
    // dstLength characters of room remain; answers the number of characters written. A lead
    // byte of the symbol, Hangul or Hanja rows takes the next byte with it; a bad trail, a
    // Hanja, or a lead byte with no byte after it is '?'; any other byte is the character of
    // the same value. A character of room a byte always suffices.
    public static native int byteToChar(byte[] src, int srcOffset, int srcLength, char[] dst,
                                        int dstOffset, int dstLength);

    public int decode(byte[] src, int srcOffset, int srcLength, char[] dst, int dstOffset,
                      int dstLength) {
        return byteToChar(src, srcOffset, srcLength, dst, dstOffset, dstLength);
    }

    public int sequenceLength(int lead) {
        return isLead(lead) ? 2 : 1;
    }

    // Whether the byte b starts a two-byte character.
    public static boolean isLead(int b) {
        b &= 0xff;
        return (b >= 0xA1 && b <= 0xAC) || (b >= 0xB0 && b <= 0xC8) || (b >= 0xCA && b <= 0xFD);
    }

    private static final Decoder ONE = new Decoder();

    // The characters of src[offset, offset + length).
    public static char[] toChars(byte[] src, int offset, int length) {
        return ONE.decode(src, offset, length);
    }
}
