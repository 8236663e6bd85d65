package org.kwis.msf.io;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

// A connection of any scheme, as URL.find opens it: a stream (socket, HTTP, serial port,
// events, resources) or messages (datagrams, short messages).
public interface Socket {
    InputStream getInputStream() throws IOException;

    OutputStream getOutputStream() throws IOException;

    boolean isStream();

    int getMessageCount() throws IOException;

    int getMessageMaxLength() throws IOException;

    void send(Message message) throws IOException;

    void recv(Message message) throws IOException;

    void close() throws IOException;

    Socket accept() throws IOException;

    String getPeerAddress() throws IOException;

    int getPeerPort() throws IOException;

    String getLocalAddress() throws IOException;

    int getLocalPort() throws IOException;
}
