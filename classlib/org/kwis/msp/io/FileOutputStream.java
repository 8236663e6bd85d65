package org.kwis.msp.io;

import java.io.IOException;
import java.io.OutputStream;

// A file of an access area written as a stream: truncated first, or appended to.
public class FileOutputStream extends OutputStream {
    private File file;
    private byte[] one = new byte[1];

    public FileOutputStream(String name) throws IOException {
        this(name, false, FileSystem.PRIVATE_ACCESS);
    }

    public FileOutputStream(String name, boolean append) throws IOException {
        this(name, append, FileSystem.PRIVATE_ACCESS);
    }

    public FileOutputStream(String name, int accessMode) throws IOException {
        this(name, false, accessMode);
    }

    public FileOutputStream(String name, boolean append, int accessMode) throws IOException {
        file = new File(name, append ? File.WRITE : File.WRITE_TRUNC, accessMode);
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
            int n = file.write(b, off, len);
            if (n <= 0) {
                throw new IOException();
            }
            off += n;
            len -= n;
        }
    }

    public void close() throws IOException {
        file.close();
    }
}
