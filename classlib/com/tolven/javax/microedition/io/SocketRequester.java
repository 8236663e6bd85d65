package com.tolven.javax.microedition.io;

import java.io.IOException;

// A "socket:" connection in its ":wire" form: the streams of socket over a connection of the
// serial stack instead of the network.
public class SocketRequester extends socket {
    private Requester r;

    SocketRequester(socket s) {
        host = s.host;
        port = s.port;
        mode = s.mode;
        timeout = s.timeout;
    }

    void open() throws IOException {
        r = new Requester(SerialStack.TCP, timeout);
        try {
            r.connect(host, port);
        } catch (IOException e) {
            throw new IOException("cannot connect to " + host + ":" + port);
        }
    }

    int receive(byte[] b, int off, int len) throws IOException {
        return r.read(b, off, len);
    }

    int send(byte[] b, int off, int len) throws IOException {
        return r.write(b, off, len);
    }

    int available() throws IOException {
        return r.available();
    }

    public void close() throws IOException {
        r.close();
    }
}
