package org.kwis.msp.lcdui;

// A Jlet's display. The key tables are the handset's.
public class Display {
    Display() {
    }

    // The game action of a handset key code; 0 for none.
    public static native int getGameAction(int keyCode);

    // The handset key code of a game action; 0 for none.
    public static native int getKeyCode(int gameAction);

    // The key's name ("UP", "SOFT1", "5", ...) or null.
    public static native String getKeyName(int keyCode);

    public static native void where();
}
