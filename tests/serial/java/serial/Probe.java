package serial;

// What the tests see of the serial layer, bound to test natives.
public class Probe {
    // Serial descriptors in use, and whether the handset's port is open.
    public static native int inUse();

    public static native boolean portOpen();

    // Of the descriptor a handle names: 0 none, 1 in use; 2 added while a reader is parked on
    // it, 4 while a writer is.
    public static native int state(int fd);

    // The descriptor handle a connection holds (its first field).
    public static native int fdOf(Object connection);

    // Values the programs of a test hand each other (slots 0 to 7).
    public static native void put(int slot, int value);

    public static native int get(int slot);

    // Starts a program of the archive at path (a handset path) with the main class and
    // arguments; its index.
    public static native int start(String path, String mainClass, String arguments);

    // Whether a stop waits for its end, and the end (the unloading of the stopped programs).
    public static native boolean stopPending();

    public static native void stopEnd();
}
