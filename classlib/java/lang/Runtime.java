package java.lang;

public class Runtime {
    private static Runtime currentRuntime = new Runtime();

    private Runtime() {
    }

    public static Runtime getRuntime() {
        return currentRuntime;
    }

    // Ends the calling program, not the whole handset.
    public void exit(int status) {
        System.exit(status);
    }

    public native long freeMemory();

    public native long totalMemory();

    public native void gc();
}
