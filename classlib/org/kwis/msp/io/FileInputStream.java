package org.kwis.msp.io;

import java.io.IOException;
import java.io.InputStream;

// A file of an access area read as a stream.
public class FileInputStream extends InputStream {
    private File file;
    private int position;
    private byte[] one = new byte[1];

    public FileInputStream(String name) throws IOException {
        this(name, FileSystem.PRIVATE_ACCESS);
    }

    public FileInputStream(String name, int accessMode) throws IOException {
        file = new File(name, File.READ_ONLY, accessMode);
    }

    public int read() throws IOException {
        int n = file.read(one, 0, 1);
        if (n <= 0) {
            return -1;
        }
        position++;
        return one[0] & 0xFF;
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
        int n = file.read(b, off, len);
        if (n > 0) {
            position += n;
        }
        return n;
    }

    public int available() throws IOException {
        int left = file.sizeOf() - position;
        return left > 0 ? left : 0;
    }

    public void close() throws IOException {
        file.close();
    }
}
