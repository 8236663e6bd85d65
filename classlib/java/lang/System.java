package java.lang;

import java.io.PrintStream;

import com.tolven.javax.microedition.io.InnerDebugOutputStream;

public final class System {
    public static final PrintStream out = new PrintStream(new InnerDebugOutputStream());
    public static final PrintStream err = out;

    private System() {
    }

    public static native void arraycopy(Object src, int srcPosition, Object dst, int dstPosition,
                                        int length);

    public static native long currentTimeMillis();

    public static native int identityHashCode(Object obj);

    public static String getProperty(String key) {
        if (key == null) {
            throw new NullPointerException();
        }
        return getProperty0(key);
    }

    private static native String getProperty0(String key);

    public static void gc() {
        Runtime.getRuntime().gc();
    }

    // Ends the calling program with status as its exit value: its threads stop, its
    // resources are released, the other programs go on (the system program's end ends the
    // virtual machine).
    public static void exit(int status) {
        exit0(status);
    }

    private static native void exit0(int status);
}
