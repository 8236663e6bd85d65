package com.tolven.javax.microedition.io;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import org.kwis.msf.io.Socket;

// The "socket:" connections of programs without access bit 2: a socket like any other,
// marked for billing while it is open.
public class BillSocket extends SocketModel {
    // The socket; the first field, read by the billing mark.
    socket s;

    public BillSocket() {
    }

    public Socket parseURI(String rest) throws IOException {
        Socket opened = new socket().parseURI(rest);
        if (!(opened instanceof socket)) {
            return opened;
        }
        s = (socket) opened;
        mark();
        return this;
    }

    public InputStream getInputStream() throws IOException {
        return s.getInputStream();
    }

    public OutputStream getOutputStream() throws IOException {
        return s.getOutputStream();
    }

    public boolean isStream() {
        return true;
    }

    public void close() throws IOException {
        s.close();
    }

    public String getPeerAddress() throws IOException {
        return s.getPeerAddress();
    }

    public int getPeerPort() throws IOException {
        return s.getPeerPort();
    }

    private native void mark();
}
