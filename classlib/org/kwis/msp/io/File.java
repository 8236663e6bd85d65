package org.kwis.msp.io;

import java.io.IOException;

// An open file of one of the program's access areas.
public class File {
    public static final int READ_ONLY = 1;
    public static final int WRITE = 2; // appends
    public static final int WRITE_TRUNC = 3;
    public static final int READ_WRITE = 4;

    private int fd;

    public File(String fileName, int mode) throws IOException {
        this(fileName, mode, FileSystem.PRIVATE_ACCESS);
    }

    public File(String fileName, int mode, int accessMode) throws IOException {
        fd = open0(FileSystem.nameBytes(fileName), mode, accessMode);
    }

    public void close() {
        if (fd >= 0) {
            close0(fd);
            fd = -1;
        }
    }

    // The bytes read, -1 at the end of the file.
    public int read(byte[] b) throws IOException {
        return read0(fd, b, 0, b.length);
    }

    public int read(byte[] b, int off, int len) throws IOException {
        return read0(fd, b, off, len);
    }

    public int write(byte[] b) throws IOException {
        return write0(fd, b, 0, b.length);
    }

    public int write(byte[] b, int off, int len) throws IOException {
        return write0(fd, b, off, len);
    }

    // To a position from the start of the file.
    public void seek(int position) throws IOException {
        seek0(fd, position);
    }

    public int sizeOf() throws IOException {
        return sizeOf0(fd);
    }

    private static native int open0(byte[] name, int mode, int accessMode);

    private static native int close0(int fd);

    private static native int read0(int fd, byte[] b, int off, int len);

    private static native int write0(int fd, byte[] b, int off, int len);

    private static native void seek0(int fd, int position);

    private static native int sizeOf0(int fd);
}
