package org.kwis.msp.lcdui;

import com.tolven.javax.microedition.io.InnerEventsInputStream;
import org.kwis.msf.core.Kernel;
import org.kwis.msf.io.URL;

// The platform's event dispatcher thread: reads the system event stream and hands each record
// to the program it is for.
public class EventDispatcher extends Thread {
    static final int NO_LISTENER = 999;

    // The record being dispatched: header, code and up to three words.
    static int[] buf = new int[5];

    // Program ids that extended events go to; 999 = none.
    static int smsListener = 999;
    static int callListener = 999;
    static int annListener = 999;
    static int[] userListener = {999, 999, 999, 999, 999, 999, 999, 999, 999, 999};

    // A listener that also hears the events of program gid (EventQueue.hookEvent).
    static JletEventListener lst;
    static int gid = NO_LISTENER;

    private Object lock;

    EventDispatcher() {
        try {
            lock = Class.forName("org.kwis.msp.lcdui.Jlet");
        } catch (Exception e) {
            System.out.println("cannot create lock object");
            lock = this;
        }
        start();
        serveOnly(this);
    }

    // A program event into the system event queue: target program id, code and two words.
    // Only program ids 0 to 3 are taken; a full queue drops the event.
    public static native void postEvent(int target, int code, int p1, int p2);

    static void hook(int id, JletEventListener listener) {
        gid = id;
        lst = listener;
    }

    // A stopped program keeps no routes.
    static void removeAllReference(int id) {
        if (smsListener == id) {
            smsListener = NO_LISTENER;
        }
        if (callListener == id) {
            callListener = NO_LISTENER;
        }
        if (annListener == id) {
            annListener = NO_LISTENER;
        }
        for (int i = 0; i < userListener.length; i++) {
            if (userListener[i] == id) {
                userListener[i] = NO_LISTENER;
            }
        }
        if (gid == id) {
            gid = NO_LISTENER;
            lst = null;
        }
    }

    static InnerEventsInputStream openEventStream() {
        try {
            return (InnerEventsInputStream) URL.find("events:").getInputStream();
        } catch (Exception e) {
            return null;
        }
    }

    // The started thread serves every program: it keeps none of them running.
    private static native void serveOnly(Thread started);

    public void run() {
        InnerEventsInputStream in = openEventStream();
        if (in == null) {
            System.out.println("cannot open event stream");
            return;
        }
        for (;;) {
            in.readIntArray(buf);
            synchronized (lock) {
                if (DisplayProxy.translateEvent(buf)) {
                    route(buf);
                }
            }
        }
    }

    private static void route(int[] rec) {
        int header = rec[0];
        if (header == -1) {
            Jlet active = Jlet.getActiveJlet();
            // no Jlet yet (or none left): nobody to tell
            if (active == null || active.eq == null) {
                return;
            }
            active.eq.internalPostEvent(rec);
            JletEventListener hooked = lst;
            if (hooked != null && gid == active.id) {
                hooked.notifyEvent(rec[1], rec[2], rec[3]);
            }
            return;
        }
        if (header == -3) {
            Kernel.notifyFinalStop(rec[2]);
            return;
        }
        int id = header;
        if (header == -2) {
            int code = rec[1];
            if (code == EventQueue.SMS_EVENT) {
                id = smsListener;
            } else if (code == EventQueue.CALL_EVENT) {
                id = callListener;
            } else if (code >= EventQueue.SYSTEM_USER_EVENT && code < EventQueue.SYSTEM_EVENT_END) {
                id = userListener[code - EventQueue.SYSTEM_USER_EVENT];
            } else {
                id = NO_LISTENER;
            }
        }
        Jlet target = Jlet.getJletFromPID(id);
        if (target == null || target.eq == null) {
            return;
        }
        JletEventListener hooked = lst;
        if (hooked != null && gid == id) {
            hooked.notifyEvent(rec[1], rec[2], rec[3]);
        }
        target.eq.internalPostEvent(rec);
    }
}
