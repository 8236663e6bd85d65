package com.tolven.javax.microedition.io;

import java.io.IOException;
import org.kwis.msf.io.Message;
import org.kwis.msf.io.Socket;

// "sms:" connections to the handset's short-message store: the text after the scheme (with or
// without "//") names the store, "SHORTMSG". Received messages carry the sender as their
// address and the text as their data.
public class sms extends SocketModel {
    public static final int MODE_READ = 0;
    public static final int MODE_DELREAD = 1;
    public static final int MODE_SEND = 2;

    // The descriptor's handle; -1 while closed.
    int fd = -1;
    String name;

    public sms() {
    }

    public Socket parseURI(String rest) throws IOException {
        return open(rest.startsWith("//") ? rest.substring(2) : rest, MODE_READ);
    }

    public sms open(String store, int mode) throws IOException {
        name = store;
        fd = open0(store, mode);
        return this;
    }

    public int getMessageMaxLength() throws IOException {
        return getMaximumLength0(name);
    }

    public void send(Message message) throws IOException {
        byte[] data = message.getData();
        byte[] bytes = new byte[message.getLength()];
        if (data != null) {
            System.arraycopy(data, message.getOffset(), bytes, 0, bytes.length);
        }
        send0(message.getAddress(), null, bytes, bytes.length);
    }

    // The next new message: the sender as the address, the text into the message's array (a
    // new one of 255 bytes when it has none).
    public void recv(Message message) throws IOException {
        byte[] sender = new byte[16];
        byte[] time = new byte[7];
        byte[] text = message.getData();
        if (text == null) {
            text = new byte[255];
        }
        int n = recv0(fd, sender, text, text.length, time);
        int senderLength = 0;
        while (senderLength < 12 && sender[senderLength] != 0) {
            senderLength++;
        }
        message.setAddress(new String(sender, 0, senderLength));
        message.setData(text, 0, n);
    }

    public void close() throws IOException {
        if (fd >= 0) {
            int handle = fd;
            fd = -1;
            close0(handle);
        }
    }

    public native int open0(String store, int mode) throws IOException;

    public native void close0(int handle) throws IOException;

    public native int getMaximumLength0(String store) throws IOException;

    public native int send0(String to, String callback, byte[] data, int length)
        throws IOException;

    // (handle, sender's 16 bytes, text, most text bytes, time's 7 bytes): the text bytes read.
    public native int recv0(int handle, byte[] sender, byte[] text, int max, byte[] time)
        throws IOException;
}
