package org.kwis.msp.lcdui;

// Thrown by destroyApp when the Jlet refuses to be destroyed.
public class JletStateChangeException extends Exception {
    public JletStateChangeException() {
    }

    public JletStateChangeException(String s) {
        super(s);
    }
}
