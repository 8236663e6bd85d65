package org.kwis.msp.media;

// The handset's vibrator.
public class Vibrator {
    private Vibrator() {
    }

    // Vibrates at the level (0 stops it) for ms milliseconds; negative values do nothing.
    public static native void on(int level, int ms);

    public static void off() {
        on(0, 0);
    }
}
