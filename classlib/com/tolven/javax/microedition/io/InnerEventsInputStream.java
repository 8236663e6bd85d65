package com.tolven.javax.microedition.io;

import java.io.InputStream;

// The system event stream: records of the system event queue, read word by word or a whole
// record at a time. Only one stream is open at a time; the event dispatcher holds it.
public class InnerEventsInputStream extends InputStream {
    public InnerEventsInputStream() {
        open();
    }

    // One word of the queue; waits while the queue is empty.
    public int read() {
        return readInt();
    }

    public native void close();

    // A whole record into ev (at least five ints): header, code and the words the code takes.
    public native void readIntArray(int[] ev);

    public native int readInt();

    // No byte events exist: always null.
    public native byte[] readByteArray();

    private native void open();
}
