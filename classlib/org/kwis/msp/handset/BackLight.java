package org.kwis.msp.handset;

// The LCD's backlight. By default it is lit for 7 seconds after each key press.
public class BackLight {
    private BackLight() {}

    // Lit now, dimmed after timeout milliseconds.
    public static void on(int timeout) { on0(0, 0, timeout); }

    public static void off() { off0(); }

    // Lit for good; key presses no longer change it.
    public static void alwaysOn() { alwaysOn0(); }

    // Back to the default: lit, dimmed 7 seconds after the last key press.
    public static void before() { before0(); }

    private static native void on0(int a, int b, int timeout);

    private static native void off0();

    private static native void alwaysOn0();

    private static native void before0();
}
