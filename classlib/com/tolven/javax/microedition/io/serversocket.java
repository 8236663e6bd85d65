package com.tolven.javax.microedition.io;

import java.io.IOException;
import org.kwis.msf.io.Socket;

// "serversocket:" connections, "//:port": TCP servers, which the handset does not offer.
public class serversocket extends SocketModel {
    int fd;

    public serversocket() {
    }

    public Socket parseURI(String rest) throws IOException {
        if (rest == null || !rest.startsWith("//:")) {
            throw new IllegalArgumentException("bad URI: \"//:\" expected");
        }
        int port = decimal(rest.substring(3));
        if (port <= 0) {
            throw new IllegalArgumentException("bad URI: bad port number " + rest.substring(3));
        }
        return listen(port, 0);
    }

    Socket listen(int port, int timeout) throws IOException {
        fd = sockopen(port, timeout);
        return this;
    }

    public Socket accept() throws IOException {
        sockaccept(fd);
        return null;
    }

    public void close() throws IOException {
        int open = fd;
        fd = 0;
        if (open != 0) {
            sockclose(open);
        }
    }

    public native int sockopen(int port, int timeout) throws IOException;

    public native int sockaccept(int fd) throws IOException;

    public native void sockclose(int fd) throws IOException;
}
