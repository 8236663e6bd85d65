package com.tolven.ostra.encoding.EUC_KR;

// Java characters to the handset's KS C 5601 (EUC-KR) bytes.
public class Encoder extends com.tolven.ostra.encoding.Encoder {
    // The KS C 5601 code of the character in the low 16 bits of c: lead << 8 | trail for a
    // two-byte character, else its one byte.
    public static native int Toksc5601(int c);

    // Converts src[srcOffset, srcOffset + srcLength) into dst from dstOffset while characters
    // and dstLength bytes of room remain; answers the number of bytes written. A character
    // below 256 is its own byte, one that KS C 5601 lacks is '?', and a two-byte character
    // that does not fit ends the conversion. Two bytes of room a character always suffice.
    public static native int charToByte(char[] src, int srcOffset, int srcLength, byte[] dst,
                                        int dstOffset, int dstLength);

    public int encode(char[] src, int srcOffset, int srcLength, byte[] dst, int dstOffset,
                      int dstLength) {
        return charToByte(src, srcOffset, srcLength, dst, dstOffset, dstLength);
    }

    public int maxBytesPerChar() {
        return 2;
    }

    private static final Encoder ONE = new Encoder();

    // The bytes of src[offset, offset + length).
    public static byte[] toBytes(char[] src, int offset, int length) {
        return ONE.encode(src, offset, length);
    }
}
