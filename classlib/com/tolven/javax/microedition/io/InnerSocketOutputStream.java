package com.tolven.javax.microedition.io;

import java.io.IOException;
import java.io.OutputStream;

// The bytes a socket (or another stream scheme) sends; a write returns once all of them are
// sent.
public class InnerSocketOutputStream extends OutputStream {
    private SocketModel s;
    private byte[] one = new byte[1];

    InnerSocketOutputStream(SocketModel s) {
        this.s = s;
    }

    public void write(int b) throws IOException {
        one[0] = (byte) b;
        write(one, 0, 1);
    }

    public void write(byte[] b, int off, int len) throws IOException {
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
        while (len > 0) {
            if (s == null) {
                throw new IOException("stream closed");
            }
            int n = s.send(b, off, len);
            off += n;
            len -= n;
        }
    }

    public void close() throws IOException {
        s = null;
    }
}
