package com.tolven.ostra.encoding;

// Bytes of a character set to Java characters (EncodingManager answers one per set).
public abstract class Decoder {
    // Converts src[srcOffset, srcOffset + srcLength) into dst from dstOffset while bytes and
    // dstLength characters of room remain; answers the number of characters written. A
    // sequence cut short by the end of the range is one '?'. A character of room a byte always
    // suffices.
    public abstract int decode(byte[] src, int srcOffset, int srcLength, char[] dst,
                               int dstOffset, int dstLength);

    // The bytes of the sequence that starts with the byte lead (0..255).
    public int sequenceLength(int lead) {
        return 1;
    }

    // The characters of src[offset, offset + length).
    public char[] decode(byte[] src, int offset, int length) {
        char[] buf = new char[length];
        int n = decode(src, offset, length, buf, 0, length);
        if (n == length) {
            return buf;
        }
        char[] chars = new char[n];
        System.arraycopy(buf, 0, chars, 0, n);
        return chars;
    }
}
