package com.tolven.javax.microedition.io;

import java.io.OutputStream;

// Bytes to the emulator's console; System.out and System.err write here.
public class InnerDebugOutputStream extends OutputStream {
    public InnerDebugOutputStream() {
    }

    public void write(int b) {
        putc(b);
    }

    private static native void putc(int b);
}
