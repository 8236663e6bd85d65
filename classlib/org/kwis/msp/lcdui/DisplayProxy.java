package org.kwis.msp.lcdui;

import org.kwis.msf.core.Kernel;

// What the handset screen and keys can do, the flush of the drawn screen area to the window
// and the display's event timers. One instance; its class initialiser starts the event
// dispatcher thread.
public class DisplayProxy {
    // The display's event timers: a timer's expiry comes back as a TIMER_EVENT with its number.
    public static int REPAINT;
    public static int REPAINT_DISPLAY1;
    public static int REPAINT_DISPLAY2;
    public static int CALL_SERIALLY;

    static DisplayProxy proxy;
    static EventDispatcher dispatcher;

    static {
        REPAINT = 1;
        REPAINT_DISPLAY1 = 1;
        REPAINT_DISPLAY2 = 2;
        CALL_SERIALLY = 3;
        proxy = new DisplayProxy();
        dispatcher = new EventDispatcher();
    }

    // Keys grabbed by a program: the dispatcher sends them to it whichever Jlet is active.
    GrabKeyElement grabbed;
    // Runnables of callSerially in the order asked.
    RunnableElement serialFirst;
    int serialCount;

    static class GrabKeyElement {
        GrabKeyElement next;
        int code;
        int pid;

        GrabKeyElement(int code, int pid, GrabKeyElement next) {
            this.code = code;
            this.pid = pid;
            this.next = next;
        }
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

    // The display of the calling program's Jlet, made with its event queue on first use.
    static Display getDisplay() {
        Jlet jlet = Jlet.getCurrentJlet();
        if (jlet == null) {
            throw new IllegalArgumentException("Jlet is not created");
        }
        synchronized (jlet) {
            if (jlet.dis == null) {
                Display dis = new Display(jlet, proxy);
                jlet.eq = new EventQueue(jlet, dis);
                jlet.dis = dis;
            }
            return jlet.dis;
        }
    }

    synchronized void grabKey(int code) {
        int pid = Kernel.getPrgID();
        for (GrabKeyElement e = grabbed; e != null; e = e.next) {
            if (e.code == code) {
                e.pid = pid;
                return;
            }
        }
        grabbed = new GrabKeyElement(code, pid, grabbed);
    }

    synchronized void ungrabKey(int code) {
        GrabKeyElement prev = null;
        for (GrabKeyElement e = grabbed; e != null; prev = e, e = e.next) {
            if (e.code == code) {
                if (prev == null) {
                    grabbed = e.next;
                } else {
                    prev.next = e.next;
                }
                return;
            }
        }
    }

    // The dispatcher's first look at a record: false when it was consumed here.
    static boolean translateEvent(int[] rec) {
        return proxy.translate(rec);
    }

    private synchronized boolean translate(int[] rec) {
        if (rec[1] == EventQueue.TIMER_EVENT && rec[2] == CALL_SERIALLY) {
            postSerialRunnables();
            return false;
        }
        if (rec[1] == EventQueue.KEY_EVENT) {
            for (GrabKeyElement e = grabbed; e != null; e = e.next) {
                if (e.code == rec[3]) {
                    rec[0] = e.pid;
                    break;
                }
            }
        }
        return true;
    }

    synchronized void callSerially(Runnable r) {
        if (r == null) {
            throw new NullPointerException("Runnable is null");
        }
        RunnableElement e = new RunnableElement(r, Kernel.getPrgID(), ++serialCount);
        if (serialFirst == null) {
            serialFirst = e;
        } else {
            RunnableElement last = serialFirst;
            while (last.next != null) {
                last = last.next;
            }
            last.next = e;
        }
        setEventTimer(CALL_SERIALLY, 0);
    }

    // Puts a CALL_SERIALLY_EVENT for each waiting Runnable into its program's queue; one that
    // finds the queue full tries again shortly.
    private void postSerialRunnables() {
        boolean retry = false;
        int[] ev = new int[4];
        for (RunnableElement e = serialFirst; e != null; e = e.next) {
            if (e.posted) {
                continue;
            }
            Jlet jlet = Jlet.getJletFromPID(e.pid);
            if (jlet == null || jlet.eq == null) {
                continue;
            }
            ev[0] = EventQueue.CALL_SERIALLY_EVENT;
            ev[1] = e.serial;
            if (jlet.eq.postEvent(ev)) {
                e.posted = true;
            } else {
                retry = true;
            }
        }
        if (retry) {
            setEventTimer(CALL_SERIALLY, 10);
        }
    }

    // Runs the Runnable that a CALL_SERIALLY_EVENT names (on the Jlet's main thread).
    void callSeriallyRunnable(int serial) {
        Runnable r = null;
        synchronized (this) {
            RunnableElement prev = null;
            for (RunnableElement e = serialFirst; e != null; prev = e, e = e.next) {
                if (e.serial == serial) {
                    if (prev == null) {
                        serialFirst = e.next;
                    } else {
                        prev.next = e.next;
                    }
                    r = e.runnable;
                    break;
                }
            }
        }
        if (r != null) {
            r.run();
        }
    }

    static void removeAllSeriallyRunnable(int id) {
        proxy.removeSerial(id);
    }

    private synchronized void removeSerial(int id) {
        RunnableElement prev = null;
        for (RunnableElement e = serialFirst; e != null; e = e.next) {
            if (e.pid == id) {
                if (prev == null) {
                    serialFirst = e.next;
                } else {
                    prev.next = e.next;
                }
            } else {
                prev = e;
            }
        }
        GrabKeyElement before = null;
        for (GrabKeyElement e = grabbed; e != null; e = e.next) {
            if (e.pid == id) {
                if (before == null) {
                    grabbed = e.next;
                } else {
                    before.next = e.next;
                }
            } else {
                before = e;
            }
        }
    }
}
