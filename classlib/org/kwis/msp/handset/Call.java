package org.kwis.msp.handset;

import java.io.IOException;

// Call control and the packet-data session's policy; every method needs the call right.
public class Call {
    private Call() {
    }

    public static void place(String number) throws IOException {
        place0(number);
    }

    public static void accept() {
        accept0();
    }

    public static void reject() {
        reject0();
    }

    public static void end() {
        end0();
    }

    // Keeps the session dormant where the handset allows it, else closes the network.
    public static void securePPPSession() {
        securePPPSession0();
    }

    public static native void place0(String number) throws IOException;

    public static native void accept0();

    public static native void reject0();

    public static native void end0();

    public static native void securePPPSession0();
}
