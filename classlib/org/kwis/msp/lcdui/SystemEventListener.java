package org.kwis.msp.lcdui;

// Receives short-message, call and application events (EventQueue.setSystemEventListener).
public interface SystemEventListener {
    void notifySystemEvent(int type, int param1, int param2, int param3);
}
