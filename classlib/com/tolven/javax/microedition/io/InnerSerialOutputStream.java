package com.tolven.javax.microedition.io;

// The bytes the serial port sends; a write returns once the port has taken all of them.
public class InnerSerialOutputStream extends InnerSocketOutputStream {
    InnerSerialOutputStream(comm c) {
        super(c);
    }
}
