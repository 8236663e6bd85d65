package org.kwis.msp.lcdui;

// The platform's event dispatcher thread: reads the system event stream and hands each record
// to the program it is for.
public class EventDispatcher extends Thread {
    // The record being dispatched: header, code and up to three words.
    static int[] buf = new int[5];

    // Program ids that extended events go to; 999 = none.
    static int smsListener = 999;
    static int callListener = 999;
    static int annListener = 999;
    static int[] userListener = {999, 999, 999, 999, 999, 999, 999, 999, 999, 999};

    EventDispatcher() {
    }

    // A program event into the system event queue: target program id, code and two words.
    // Only program ids 0 to 3 are taken; a full queue drops the event.
    public static native void postEvent(int target, int code, int p1, int p2);
}
