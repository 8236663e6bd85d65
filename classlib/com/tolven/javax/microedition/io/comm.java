package com.tolven.javax.microedition.io;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import org.kwis.msf.io.Socket;

// "comm:" connections: the serial port as a byte stream. The text after the scheme is the
// number of the device as SERIALDEVICES lists it ("comm:1" is COM1); the port runs at
// 115200 baud, 8 data bits, no parity, no flow control.
public class comm extends SocketModel {
    public static final int COM1 = 0;
    public static final int COM2 = 1;
    public static final int BAUD_115200 = 115200;
    public static final int BAUD_57600 = 57600;
    public static final int BAUD_38400 = 38400;
    public static final int BAUD_19200 = 19200;

    // The descriptor's handle; 0 while closed.
    int fd;
    int port;
    InnerSerialInputStream in;
    InnerSerialOutputStream out;

    public comm() {
    }

    public Socket parseURI(String rest) throws IOException {
        int number = rest == null ? -1 : decimal(rest);
        if (number < 1) {
            throw new IllegalArgumentException("bad URI: bad port " + rest);
        }
        port = number - 1;
        fd = SIOOpen0(port, BAUD_115200, 0);
        return this;
    }

    public InputStream getInputStream() throws IOException {
        if (in == null) {
            in = new InnerSerialInputStream(this);
        }
        return in;
    }

    public OutputStream getOutputStream() throws IOException {
        if (out == null) {
            out = new InnerSerialOutputStream(this);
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
            SIOClose0(open);
        }
    }

    // Bytes read into b, at least one; the thread waits until one comes.
    int receive(byte[] b, int off, int len) throws IOException {
        return SIOReceive0(fd, b, off, len);
    }

    // Bytes of b the port took, at least one; the thread waits until it takes some.
    int send(byte[] b, int off, int len) throws IOException {
        return SIOTransmit0(fd, b, off, len);
    }

    int available() throws IOException {
        return SIOAvailable0(fd);
    }

    public native int SIOOpen0(int port, int baud, int unused) throws IOException;

    public native int SIOClose0(int fd) throws IOException;

    public native int SIOTransmit0(int fd, byte[] b, int off, int len) throws IOException;

    public native int SIOReceive0(int fd, byte[] b, int off, int len) throws IOException;

    public native int SIOAvailable0(int fd) throws IOException;
}
