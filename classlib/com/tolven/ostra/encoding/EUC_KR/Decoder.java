package com.tolven.ostra.encoding.EUC_KR;

// The handset's KS C 5601 (EUC-KR) bytes to Java characters.
public class Decoder {
    // The character of the bytes lead and trail (lead itself when it is below 0x80).
    public static native int Tounicode(int lead, int trail);

    // Converts src[srcOffset, srcOffset + srcLength) into dst from dstOffset while bytes and
    // dstLength characters of room remain; answers the number of characters written. A lead
    // byte of the symbol, Hangul or Hanja rows takes the next byte with it; a bad trail, a
    // Hanja, or a lead byte with no byte after it is '?'; any other byte is the character of
    // the same value. A character of room a byte always suffices.
    public static native int byteToChar(byte[] src, int srcOffset, int srcLength, char[] dst,
                                        int dstOffset, int dstLength);

    // Whether the byte b starts a two-byte character.
    public static boolean isLead(int b) {
        b &= 0xff;
        return (b >= 0xA1 && b <= 0xAC) || (b >= 0xB0 && b <= 0xC8) || (b >= 0xCA && b <= 0xFD);
    }

    // The characters of src[offset, offset + length).
    public static char[] toChars(byte[] src, int offset, int length) {
        char[] buf = new char[length];
        int n = byteToChar(src, offset, length, buf, 0, length);
        if (n == length) {
            return buf;
        }
        char[] chars = new char[n];
        System.arraycopy(buf, 0, chars, 0, n);
        return chars;
    }
}
