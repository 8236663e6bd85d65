package org.kwis.msf.io;

// The packet-data session: a program attaches before it opens sockets and detaches when it is
// done; the session is up while any program is attached.
public class Network {
    private Network() {
    }

    // 1 attached (the session opened now), 0 attached to a session already up, -1 failed.
    public static native int connect();

    // Detaches the calling program; its sockets are closed.
    public static native void disconnect();
}
