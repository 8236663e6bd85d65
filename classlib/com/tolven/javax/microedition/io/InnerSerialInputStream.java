package com.tolven.javax.microedition.io;

// The bytes the serial port receives. A serial line has no end: a read waits for a byte, and a
// close of the connection makes it throw.
public class InnerSerialInputStream extends InnerSocketInputStream {
    InnerSerialInputStream(comm c) {
        super(c);
    }
}
