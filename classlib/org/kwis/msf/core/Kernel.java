package org.kwis.msf.core;

// The kernel: programs started, loaded and stopped by exec strings ("1" or "2", two digits of
// thread capacity, the Jlet class, ':' and the JAR path; "3" or "4" for libraries), their ids,
// types and rights, the registry's names, and the end of a stop.
public class Kernel {
    public static final int PRGTYPE_JAVAAPP = 1;
    public static final int PRGTYPE_CAPP = 2;
    public static final int PRGTYPE_CDLL = 3;
    public static final int PRGTYPE_JAVADLL = 4;
    public static final int PRGTYPE_JAVASYSDLL = 5;

    public static final int DIR_SYS_READ_REQ_MASK = 1;
    public static final int DIR_SYS_WRITE_REQ_MASK = 2;
    public static final int DIR_SHARED_READ_REQ_MASK = 4;
    public static final int DIR_SHARED_WRITE_REQ_MASK = 8;
    public static final int NETWORK_ACCESS_REQ_MASK = 16;
    public static final int SERIAL_ACCESS_REQ_MASK = 32;
    public static final int SYSTEM1_ACCESS_REQ_MASK = 64;
    public static final int SYSTEM2_ACCESS_REQ_MASK = 128;

    // finalResourceFree's answer while no stop is pending.
    static final int NO_PENDING_STOP = 9999;

    private static Object lock = new Object();

    private Kernel() {
    }

    public static native int getPrgID();

    public static native int getParentPrgID();

    public static native int getAccessLevel();

    // The application manager's id: the number of library programs started at boot.
    public static native int getAMID();

    // Text 2 of the program's entry in "/W/exe_info", else its path.
    public static native String getPrgName();

    // The exec strings of the registry entries whose texts 2, 3 and 4 equal the keys (null
    // matches any); null without a registry.
    public static native String[] getExecNames(String key2, String key3, String key4);

    // The type of each program in use.
    public static native int[] getPrgInfo();

    public static native int letThrowExceptionWhenProgramExit();

    // The new program's id, or a negative code (-9999 while a stop is pending).
    public static int execute(String execString, String[] args) {
        return execute0(execString, args);
    }

    // Another Jlet class of the caller's own archive, with the caller's environment.
    public static int mExecute(String className, String[] args) {
        return mExecute0(className, args);
    }

    public static int load(String execString, String[] args) { return load0(execString, args); }

    public static int mLoad(String text, String[] args) { return mLoad0(text, args); }

    // Stops program id and every program above it; the stopped programs' parents and the
    // system program get CHILDSTOP_EVENT (102) once they are gone.
    public static void stop(int id) { stop0(id, 0); }

    static native int execute0(String execString, String[] args);

    static native int mExecute0(String className, String[] args);

    static native int load0(String execString, String[] args);

    static native int mLoad0(String text, String[] args);

    static native void stop0(int id, int exitValue);

    // The event dispatcher's part of a stop (the exit notice of program id): frees what the
    // Java side holds of each stopped program, then lets the program manager unload them.
    public static void notifyFinalStop(int id) {
        synchronized (lock) {
            while (id != NO_PENDING_STOP) {
                freeJavaResources(id);
                int next = finalResourceFree(id);
                if (next == id) {
                    break;
                }
                id = next;
            }
            lock.notifyAll();
        }
    }

    // What the launcher's classes hold for the program: images, routes, runnables, Jlets.
    static void freeJavaResources(int id) {
        org.kwis.msp.lcdui.Jlet.removeAllResource(id);
    }

    static native int finalResourceFree(int id);
}
