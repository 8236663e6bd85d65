package org.kwis.msp.lcdui;

// What the handset screen and keys can do, the flush of the drawn screen area to the window
// and the display's event timers.
public class DisplayProxy {
    // The display's event timers: a timer's expiry comes back as a TIMER_EVENT with its number.
    public static int REPAINT;
    public static int REPAINT_DISPLAY1;
    public static int REPAINT_DISPLAY2;
    public static int CALL_SERIALLY;

    static {
        REPAINT = 1;
        REPAINT_DISPLAY1 = 1;
        REPAINT_DISPLAY2 = 2;
        CALL_SERIALLY = 3;
    }

    DisplayProxy() {
    }

    public native boolean isColor();

    public native int numColors();

    public native int getBitsPerPixel();

    public native boolean hasPointerEvents();

    public native boolean hasPointerMotionEvents();

    public native boolean hasRepeatEvents();

    public native boolean isDoubleBuffered();

    public native int getWidth();

    public native int getHeight();

    // Arms event timer n to fire after ms milliseconds (a pending one is cancelled first).
    public native void setEventTimer(int n, int ms);

    public void flush() {
        flush(0, 0, getWidth(), getHeight());
    }

    // Sends what was drawn inside the rectangle since the last flush to the window.
    public native void flush(int x, int y, int w, int h);
}
