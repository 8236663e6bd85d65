package com.tolven.javax.microedition.io;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import org.kwis.msf.io.Message;
import org.kwis.msf.io.Socket;

// The base of every scheme class: a scheme serves what it overrides, the rest answers here.
public abstract class SocketModel implements Socket {
    public SocketModel() {
    }

    // Opens the connection that the text after the scheme's ':' names.
    public Socket parseURI(String rest) throws IOException {
        throw new IOException("not support parseURI");
    }

    public InputStream getInputStream() throws IOException {
        throw new IOException("not support InputStream");
    }

    public OutputStream getOutputStream() throws IOException {
        throw new IOException("not support OutputStream");
    }

    public boolean isStream() {
        return false;
    }

    public int getMessageCount() throws IOException {
        throw new IOException("not support Message Count");
    }

    public int getMessageMaxLength() throws IOException {
        throw new IOException("not support Message Max Length");
    }

    public void send(Message message) throws IOException {
        throw new IOException("not support send");
    }

    public void recv(Message message) throws IOException {
        throw new IOException("not support recv");
    }

    public void close() throws IOException {
    }

    public Socket accept() throws IOException {
        throw new IOException("not server socket");
    }

    public String getPeerAddress() throws IOException {
        throw new IOException("not support");
    }

    public int getPeerPort() throws IOException {
        throw new IOException("not support");
    }

    public String getLocalAddress() throws IOException {
        throw new IOException("not support");
    }

    public int getLocalPort() throws IOException {
        throw new IOException("not support");
    }

    // What the byte streams of a stream scheme (socket, comm) move through: bytes read into b
    // (at least one; 0 when none came after all, read again; -1 at the end of the stream) and
    // bytes taken of b (0 when none could be, send again).
    int receive(byte[] b, int off, int len) throws IOException {
        throw new IOException("not support InputStream");
    }

    int send(byte[] b, int off, int len) throws IOException {
        throw new IOException("not support OutputStream");
    }

    int available() throws IOException {
        return 0;
    }

    // The decimal number of s (digits only, not empty), or -1.
    static int decimal(String s) {
        int n = s.length();
        if (n == 0 || n > 9) {
            return -1;
        }
        int v = 0;
        for (int i = 0; i < n; i++) {
            char c = s.charAt(i);
            if (c < '0' || c > '9') {
                return -1;
            }
            v = v * 10 + (c - '0');
        }
        return v;
    }

    // The dotted text of an address in network order (the first number in the lowest byte).
    static String dottedText(int address) {
        return (address & 0xFF) + "." + ((address >> 8) & 0xFF) + "." + ((address >> 16) & 0xFF)
            + "." + ((address >> 24) & 0xFF);
    }
}
