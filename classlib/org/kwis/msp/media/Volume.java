package org.kwis.msp.media;

// The volume of every media device (0 to 100).
public class Volume {
    private Volume() {
    }

    // The average over the devices that answer; 0 when none does.
    public static native int get();

    public static native void set(int level);
}
