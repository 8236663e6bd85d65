package com.tolven.javax.microedition.io;

import java.io.ByteArrayInputStream;
import java.io.IOException;
import java.io.InputStream;
import org.kwis.msf.io.Socket;

// Members of the archives the calling program sees, and the built-in images; "resource:name"
// reads one member (a leading '/' dropped).
public class resource extends SocketModel {
    private String name;

    public resource() {
    }

    public Socket parseURI(String rest) {
        name = rest.startsWith("/") ? rest.substring(1) : rest;
        return this;
    }

    public InputStream getInputStream() throws IOException {
        byte[] bytes = name == null ? null : getResource(name);
        if (bytes == null) {
            throw new IOException("no resource " + name);
        }
        return new ByteArrayInputStream(bytes);
    }

    public boolean isStream() {
        return true;
    }

    // The member's bytes, or null when no archive holds it or it cannot be read.
    public static synchronized native byte[] getResource(String name);
}
