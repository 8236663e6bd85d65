package progs;

// The test's natives: the program manager as the kernel natives will drive it.
public class Host {
    static native int start(String path, String mainClass, String argument);
    static native int exit(int program);
    static native void stopEnd();
    static native boolean stopPending();
    static native String notices();
    static native void markHeap();
    static native String heapSinceMark();
    static native void awaitEvents(int count);
    static native String eventsSeen();
    static native int programCount();
    static native int loadLibrary(String path);
    static native int libraryCount();
    static native void argumentsOf(int a, long b, int c, String d);
    static native void dumpHere();
}
