package com.tolven.javax.microedition.io;

import java.io.OutputStream;
import org.kwis.msf.io.Socket;

// "debug:": an output stream to the emulator's console.
public class debug extends SocketModel {
    private OutputStream out;

    public debug() {
    }

    public Socket parseURI(String rest) {
        out = new InnerDebugOutputStream();
        return this;
    }

    public OutputStream getOutputStream() {
        return out;
    }

    public boolean isStream() {
        return true;
    }
}
