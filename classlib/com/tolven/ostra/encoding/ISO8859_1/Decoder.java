package com.tolven.ostra.encoding.ISO8859_1;

// Latin-1: each byte is the character of the same value.
public class Decoder extends com.tolven.ostra.encoding.Decoder {
    public int decode(byte[] src, int srcOffset, int srcLength, char[] dst, int dstOffset,
                      int dstLength) {
        int n = Math.min(srcLength, dstLength);
        for (int i = 0; i < n; i++) {
            dst[dstOffset + i] = (char) (src[srcOffset + i] & 0xff);
        }
        return Math.max(n, 0);
    }
}
