package com.tolven.javax.microedition.io;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import org.kwis.msf.io.Socket;

// "socket:" connections: a TCP client, "//host:port" optionally followed by "/mode/timeout"
// (mode r, w or rw; the timeout in ms for connecting, reading and writing, 0 none); an empty
// host gives a server socket. A trailing ":wire" asks for the connection over the serial
// stack instead of the network (openWire, SocketRequester).
//
// The streams move bytes through receive, send and available, and close through close: a
// transport over another medium overrides those four.
public class socket extends SocketModel {
    // The descriptor's handle; the first field, read by the natives.
    int fd;
    String host;
    int address;
    int port;
    int mode;
    int timeout;
    InnerSocketInputStream in;
    InnerSocketOutputStream out;

    public socket() {
    }

    public Socket parseURI(String rest) throws IOException {
        System.out.println("socket url:" + rest);
        if (rest == null || !rest.startsWith("//")) {
            throw new IllegalArgumentException("bad URI: \"//\" omitted");
        }
        boolean wire = rest.endsWith(":wire");
        if (wire) {
            rest = rest.substring(0, rest.length() - 5);
        }
        int colon = rest.indexOf(':', 2);
        if (colon < 0) {
            throw new IllegalArgumentException("bad URI: ':' expected before port");
        }
        String name = rest.substring(2, colon);
        int slash = rest.indexOf('/', colon + 1);
        String portText = slash < 0 ? rest.substring(colon + 1) : rest.substring(colon + 1, slash);
        int openMode = 3;
        int ms = 0;
        if (slash >= 0) {
            int next = rest.indexOf('/', slash + 1);
            String modeText = next < 0 ? rest.substring(slash + 1) : rest.substring(slash + 1, next);
            if (modeText.length() == 0) {
                throw new IllegalArgumentException("bad URI: no mode");
            }
            if (modeText.equals("r")) {
                openMode = 1;
            } else if (modeText.equals("w")) {
                openMode = 2;
            } else if (modeText.equals("rw")) {
                openMode = 3;
            } else {
                throw new IllegalArgumentException("bad URI: bad mode");
            }
            if (next >= 0) {
                ms = decimal(rest.substring(next + 1));
                if (ms < 0) {
                    throw new IllegalArgumentException("bad URI: bad timeout");
                }
            }
        }
        if (portText.length() == 0 || (portText.charAt(0) != '-' && decimal(portText) < 0)
            || (portText.charAt(0) == '-' && decimal(portText.substring(1)) < 0)) {
            throw new IllegalArgumentException("bad URI: no decimal port");
        }
        int number = portText.charAt(0) == '-' ? -decimal(portText.substring(1)) : decimal(portText);
        if (number <= 0) {
            throw new IllegalArgumentException("bad URI: bad port number " + portText);
        }
        if (name.length() == 0) {
            return new serversocket().listen(number, ms);
        }
        if (wire) {
            host = name;
            port = number;
            mode = openMode;
            timeout = ms;
            return openWire();
        }
        return open(name, number, openMode, ms);
    }

    // Connects to host (a name or dotted text) at port: this socket, or IOException.
    socket open(String name, int number, int openMode, int ms) throws IOException {
        host = name;
        port = number;
        mode = openMode;
        timeout = ms;
        address = resolve(name);
        if (address == -1 || address == 0) {
            throw new IOException("can't connect");
        }
        try {
            fd = sockopen(address, port, timeout);
        } catch (IOException e) {
            throw new IOException("cannot connect to " + host + ":" + port);
        }
        return this;
    }

    // The address of a host name or dotted text (network order), -1 unknown.
    int resolve(String name) {
        return com.tolven.javax.microedition.io.host.getAddr(name);
    }

    // The connection over the serial stack.
    Socket openWire() throws IOException {
        SocketRequester wire = new SocketRequester(this);
        wire.open();
        return wire;
    }

    public InputStream getInputStream() throws IOException {
        if ((mode & 1) == 0) {
            throw new IOException("not support InputStream");
        }
        if (in == null) {
            in = new InnerSocketInputStream(this);
        }
        return in;
    }

    public OutputStream getOutputStream() throws IOException {
        if ((mode & 2) == 0) {
            throw new IOException("not support OutputStream");
        }
        if (out == null) {
            out = new InnerSocketOutputStream(this);
        }
        return out;
    }

    public boolean isStream() {
        return true;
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

    // Bytes read into b (at least one), 0 when none came after all (read again), -1 at the
    // end of the stream.
    int receive(byte[] b, int off, int len) throws IOException {
        return sockread(fd, b, off, len);
    }

    // Bytes sent of b (at most 65535 at once), 0 when none could be (send again).
    int send(byte[] b, int off, int len) throws IOException {
        return sockwrite(fd, b, off, len);
    }

    int available() throws IOException {
        return sockavail(fd);
    }

    public native int sockopen(int address, int port, int timeout) throws IOException;

    public native int sockread(int fd, byte[] b, int off, int len) throws IOException;

    public native int sockwrite(int fd, byte[] b, int off, int len) throws IOException;

    public native int sockavail(int fd) throws IOException;

    public native void sockclose(int fd) throws IOException;
}
