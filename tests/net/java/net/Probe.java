package net;

// What the tests see of the socket layer, bound to test natives.
public class Probe {
    // Of the descriptor a handle names: 0 none, 1 in use, 2 closing; 4 added while a reader
    // is parked on it.
    public static native int state(int fd);

    // The timeout of the descriptor a handle names.
    public static native int timeoutOf(int fd);

    // Whether the calling program is attached and has a billing-marked socket.
    public static native int hasBill();

    // Descriptors in use.
    public static native int inUse();

    // The descriptor handle a socket or datagram holds.
    public static native int fdOf(Object connection);

    // Bytes handed to the test.
    public static native void take(byte[] b, int off, int len);

    public static native int attachMask();

    // The configuration value ANNUN_CALL.
    public static native String annunCall();

    // Values the programs of a test hand each other (slots 0 to 7).
    public static native void put(int slot, int value);

    public static native int get(int slot);

    // Starts a program of the archive at path (a handset path) with the main class and
    // arguments; its index.
    public static native int start(String path, String mainClass, String arguments);

    // Whether a stop waits for its end, and the end (the unloading of the stopped programs).
    public static native boolean stopPending();

    public static native void stopEnd();

    // What the handset's connect answers from now on (-19: the open stays pending).
    public static native void connectAnswer(int answer);

    // Queues a session event (1 opened, 2 failed), then runs the network clean-up of program
    // index n if n is not negative, as if that program had ended right then.
    public static native void sessionEvent(int type, int n);
}
