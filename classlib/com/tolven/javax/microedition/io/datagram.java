package com.tolven.javax.microedition.io;

import java.io.IOException;
import org.kwis.msf.io.Message;
import org.kwis.msf.io.Socket;

// "datagram:" connections: "//host:port" sends to that peer by default from a port of the
// handset's choosing, "//:port" receives on the port; either may end in "/timeout" (ms for a
// receive or a send, 0 none). A message's address ("//host:port") overrides the peer. A
// trailing ":wire" runs the datagrams over the serial stack, whose peer resolves the host.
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
    // The connection over the serial stack (":wire"), or null.
    private Requester wire;

    public datagram() {
    }

    public Socket parseURI(String rest) throws IOException {
        if (rest == null || !rest.startsWith("//")) {
            throw new IllegalArgumentException("bad URI: \"//\" omitted");
        }
        boolean overWire = rest.endsWith(":wire");
        if (overWire) {
            rest = rest.substring(0, rest.length() - 5);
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
        if (overWire) {
            if (name.length() == 0) {
                localPort = number;
            } else {
                host = name;
                port = number;
            }
            wire = new Requester(SerialStack.UDP, timeout);
            try {
                wire.connect(name, number);
            } catch (IOException e) {
                throw new IOException("cannot connect to " + rest);
            }
            return this;
        }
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
        if (wire != null) {
            return SerialStack.PACKET_DATA_SIZE;
        }
        return getMaximumLengthx(fd);
    }

    public void send(Message m) throws IOException {
        if (wire != null) {
            sendWire(m);
            return;
        }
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

    // Over the wire a message's address must be dotted; without one the connection's peer
    // gets it.
    private void sendWire(Message m) throws IOException {
        byte[] to = new byte[6];
        String a = m.getAddress();
        if (a != null) {
            if (a.startsWith("datagram:")) {
                a = a.substring(9);
            }
            int colon = a.lastIndexOf(':');
            int dots = colon < 2 ? -1
                : com.tolven.javax.microedition.io.host.convert(a.substring(2, colon));
            int number = colon < 2 ? -1 : decimal(a.substring(colon + 1));
            if (!a.startsWith("//") || dots == -1 || number <= 0 || number > 65535) {
                throw new IllegalArgumentException("bad address " + a);
            }
            for (int i = 0; i < 4; i++) {
                to[i] = (byte) (dots >> (8 * i));
            }
            to[4] = (byte) (number >> 8);
            to[5] = (byte) number;
        }
        byte[] b = m.getData();
        int off = m.getOffset();
        int len = m.getLength();
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || len > b.length - off) {
            throw new IndexOutOfBoundsException();
        }
        wire.send(to, b, off, len);
    }

    // Receives one datagram into the message's array from its offset on; its length becomes
    // the datagram's and its address the sender's.
    public void recv(Message m) throws IOException {
        byte[] b = m.getData();
        if (b == null) {
            throw new NullPointerException();
        }
        if (wire != null) {
            byte[] sender = new byte[6];
            int n = wire.receive(b, m.getOffset(), b.length - m.getOffset(), sender);
            int from = (sender[0] & 0xFF) | (sender[1] & 0xFF) << 8 | (sender[2] & 0xFF) << 16
                | (sender[3] & 0xFF) << 24;
            m.setLength(n);
            m.setAddress("//" + dottedText(from) + ":" + ((sender[4] & 0xFF) << 8 | sender[5] & 0xFF));
            m.setIntAddress(from);
            return;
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
        if (wire != null) {
            wire.close();
            return;
        }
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
