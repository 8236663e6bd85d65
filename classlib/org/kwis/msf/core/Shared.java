package org.kwis.msf.core;

// A buffer shared between programs by name (the kernel natives manage the table).
public class Shared {
    public static Shared[] shBuf;

    String name;
    byte[] buf;
    int allocBit;

    static {
        initialize();
    }

    // Every Jlet's launcher calls it: the table is made once, so that starting a program keeps
    // the buffers that others share.
    public static void initialize() {
        if (shBuf != null) {
            return;
        }
        shBuf = new Shared[4];
        for (int i = 0; i < shBuf.length; i++) {
            shBuf[i] = new Shared();
        }
    }
}
