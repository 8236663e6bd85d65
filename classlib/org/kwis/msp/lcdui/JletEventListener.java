package org.kwis.msp.lcdui;

// Receives the events of a display that no card handles (timers, annunciator changes, program
// events) and the keys grabbed with Display.grabKey.
public interface JletEventListener {
    void notifyEvent(int type, int param1, int param2);
}
