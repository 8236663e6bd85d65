package com.tolven.oem;

import org.kwis.msf.io.Message;

// The stored short messages read directly, without a connection: each call closes the
// caller's open short-message connections.
public class SmsPicker {
    private SmsPicker() {
    }

    // The next new message into the given one (its text into the message's own array), or
    // null when there is none.
    public static Message getMessageDirect(Message message, int n) {
        return getMessageDirect0(message, n);
    }

    public static void setMessageStatusDirect(int n, int status) {
        setMessageStatusDirect0(n, status);
    }

    public static native Message getMessageDirect0(Message message, int n);

    public static native void setMessageStatusDirect0(int n, int status);
}
