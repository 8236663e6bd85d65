package org.kwis.msp.lcdui;

// One Runnable of Display.callSerially, waiting for its program's main thread.
class RunnableElement {
    RunnableElement next;
    Runnable runnable;
    int pid; // program that asked
    int serial; // names the element in its CALL_SERIALLY_EVENT
    boolean posted; // its event is in the program's queue

    RunnableElement(Runnable runnable, int pid, int serial) {
        this.runnable = runnable;
        this.pid = pid;
        this.serial = serial;
    }
}
