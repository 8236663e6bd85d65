package net;

// What the tests see of the socket layer, bound to test natives.
public class Probe {
    // Of the descriptor a handle names: 0 none, 1 in use, 2 closing; 4 added while a reader
    // is parked on it.
    public static native int state(int fd);

    // Descriptors in use.
    public static native int inUse();

    // The descriptor handle a socket or datagram holds.
    public static native int fdOf(Object connection);

    // Bytes handed to the test.
    public static native void take(byte[] b, int off, int len);

    public static native int attachMask();

    // The configuration value ANNUN_CALL.
    public static native String annunCall();

    // Hands a value to the other programs of the test, and takes it back.
    public static native void put(int value);

    public static native int get();
}
