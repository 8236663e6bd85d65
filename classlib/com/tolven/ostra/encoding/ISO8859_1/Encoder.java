package com.tolven.ostra.encoding.ISO8859_1;

// Latin-1: characters 0..255 are their own byte, any other is '?'.
public class Encoder extends com.tolven.ostra.encoding.Encoder {
    public int encode(char[] src, int srcOffset, int srcLength, byte[] dst, int dstOffset,
                      int dstLength) {
        int n = Math.min(srcLength, dstLength);
        for (int i = 0; i < n; i++) {
            char c = src[srcOffset + i];
            dst[dstOffset + i] = c < 0x100 ? (byte) c : (byte) '?';
        }
        return Math.max(n, 0);
    }
}
