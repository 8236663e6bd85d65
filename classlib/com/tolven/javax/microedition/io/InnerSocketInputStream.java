package com.tolven.javax.microedition.io;

import java.io.IOException;
import java.io.InputStream;

// The bytes a socket (or another stream scheme) receives.
public class InnerSocketInputStream extends InputStream {
    private SocketModel s;
    private byte[] one = new byte[1];

    InnerSocketInputStream(SocketModel s) {
        this.s = s;
    }

    public int read() throws IOException {
        int n = read(one, 0, 1);
        return n < 0 ? -1 : one[0] & 0xFF;
    }

    public int read(byte[] b, int off, int len) throws IOException {
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
        if (len == 0) {
            return 0;
        }
        int n;
        do {
            n = streamOf().receive(b, off, len);
        } while (n == 0);
        return n < 0 ? -1 : n;
    }

    public int available() throws IOException {
        return streamOf().available();
    }

    public void close() throws IOException {
        s = null;
    }

    private SocketModel streamOf() throws IOException {
        if (s == null) {
            throw new IOException("stream closed");
        }
        return s;
    }
}
