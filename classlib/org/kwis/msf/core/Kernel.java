package org.kwis.msf.core;

// The kernel: program ids, types and rights of the running programs, and the end of a stop.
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
