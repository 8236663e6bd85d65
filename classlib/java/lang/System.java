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
    }
}
