package com.tolven.ostra.encoding;

// Java characters to the bytes of a character set (EncodingManager answers one per set).
public abstract class Encoder {
    // Converts src[srcOffset, srcOffset + srcLength) into dst from dstOffset while characters
    // remain and the next one fits in the dstLength bytes of room; answers the number of bytes
    // written. A character the set lacks is '?'. maxBytesPerChar() bytes of room a character
    // always suffice.
    public abstract int encode(char[] src, int srcOffset, int srcLength, byte[] dst,
                               int dstOffset, int dstLength);

    public int maxBytesPerChar() {
        return 1;
    }

    // The bytes of src[offset, offset + length).
    public byte[] encode(char[] src, int offset, int length) {
        byte[] buf = new byte[length * maxBytesPerChar()];
        int n = encode(src, offset, length, buf, 0, buf.length);
        if (n == buf.length) {
            return buf;
        }
        byte[] bytes = new byte[n];
        System.arraycopy(buf, 0, bytes, 0, n);
        return bytes;
    }
}
