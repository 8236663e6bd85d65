package com.tolven.javax.microedition.io;

import java.io.IOException;
import org.kwis.msf.io.Message;
import org.kwis.msf.io.Socket;

// "datagram:" connections: "//host:port" sends to that peer by default from a port of the
// handset's choosing, "//:port" receives on the port; either may end in "/timeout" (ms for a
// receive or a send, 0 none). A message's address ("//host:port") overrides the peer.
public class datagram extends SocketModel {
    // The descriptor's handle; the first field, read by the natives.
    int fd;
    String host;
    int address;
    int port;
    int localPort;
    int timeout;
    private byte[] fromAddress = new byte[4];
    private byte[] fromPort = new byte[2];

    public datagram() {
    }

    public Socket parseURI(String rest) throws IOException {
        if (rest == null || !rest.startsWith("//")) {
            throw new IllegalArgumentException("bad URI: \"//\" omitted");
        }
        if (rest.endsWith(":wire")) {
            throw new IOException("cannot connect to " + rest);
        }
        int slash = rest.indexOf('/', 2);
        if (slash >= 0) {
            timeout = decimal(rest.substring(slash + 1));
            if (timeout < 0) {
                throw new IllegalArgumentException("bad URI: bad timeout");
            }
            rest = rest.substring(0, slash);
        }
        int colon = rest.indexOf(':', 2);
        if (colon < 0) {
            throw new IllegalArgumentException("bad URI: ':' expected before port");
        }
        int number = decimal(rest.substring(colon + 1));
        if (number <= 0 || number > 65535) {
            throw new IllegalArgumentException("bad URI: bad port number "
                                               + rest.substring(colon + 1));
        }
        String name = rest.substring(2, colon);
        if (name.length() == 0) {
            localPort = number;
        } else {
            host = name;
            port = number;
            address = resolve(name);
            if (address == -1 || address == 0) {
                throw new IOException("can't connect");
            }
        }
        fd = sockopen(localPort, timeout);
        return this;
    }

    int resolve(String name) {
        return com.tolven.javax.microedition.io.host.getAddr(name);
    }

    public int getMessageMaxLength() throws IOException {
        return getMaximumLengthx(fd);
    }

    public void send(Message m) throws IOException {
        int to = address;
        int toPort = port;
        String a = m.getAddress();
        if (a != null) {
            if (a.startsWith("datagram:")) {
                a = a.substring(9);
            }
            int colon = a.lastIndexOf(':');
            if (!a.startsWith("//") || colon < 2) {
                throw new IllegalArgumentException("bad address " + a);
            }
            to = resolve(a.substring(2, colon));
            toPort = decimal(a.substring(colon + 1));
        }
        if (to == -1 || to == 0 || toPort <= 0) {
            throw new IOException("no address");
        }
        socksend(fd, to, toPort, m.getData(), m.getOffset(), m.getLength());
    }

    // Receives one datagram into the message's array from its offset on; its length becomes
    // the datagram's and its address the sender's.
    public void recv(Message m) throws IOException {
        byte[] b = m.getData();
        if (b == null) {
            throw new NullPointerException();
        }
        int n = sockrecv(fd, b, m.getOffset(), b.length - m.getOffset(), fromAddress, fromPort);
        int from = (fromAddress[0] & 0xFF) | (fromAddress[1] & 0xFF) << 8
            | (fromAddress[2] & 0xFF) << 16 | (fromAddress[3] & 0xFF) << 24;
        int fromNumber = (fromPort[0] & 0xFF) << 8 | (fromPort[1] & 0xFF);
        m.setLength(n);
        m.setAddress("//" + dottedText(from) + ":" + fromNumber);
        m.setIntAddress(from);
    }

    public void close() throws IOException {
        int open = fd;
        fd = 0;
        if (open != 0) {
            sockclose(open);
        }
    }

    public String getPeerAddress() throws IOException {
        return host;
    }

    public int getPeerPort() throws IOException {
        return port;
    }

    public int getLocalPort() throws IOException {
        return localPort;
    }

    public native int sockopen(int port, int timeout) throws IOException;

    public native void sockclose(int fd) throws IOException;

    public native int getMaximumLengthx(int fd) throws IOException;

    public native int getNominalLengthx(int fd) throws IOException;

    public native int socksend(int fd, int address, int port, byte[] b, int off, int len)
        throws IOException;

    public native int sockrecv(int fd, byte[] b, int off, int len, byte[] address, byte[] port)
        throws IOException;
}
