package com.tolven.javax.microedition.io;

import java.io.IOException;
import java.io.InputStream;
import org.kwis.msf.io.Socket;

// The "events:" connection: the system event stream for the event dispatcher.
public class events extends SocketModel {
    private InnerEventsInputStream in;

    public events() {
    }

    // Nothing follows the scheme; the stream opens with the connection.
    public Socket parseURI(String rest) throws IOException {
        if (in == null) {
            try {
                in = new InnerEventsInputStream();
            } catch (Exception e) {
                // the one stream is open already
                throw new IOException("event stream is open");
            }
        }
        return this;
    }

    public InputStream getInputStream() throws IOException {
        if (in == null) {
            throw new IOException("not connected");
        }
        return in;
    }

    public boolean isStream() {
        return true;
    }

    public void close() {
        if (in != null) {
            in.close();
            in = null;
        }
    }
}
