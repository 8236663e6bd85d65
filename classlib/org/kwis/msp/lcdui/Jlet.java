package org.kwis.msp.lcdui;

import org.kwis.msf.core.Kernel;

// The base class of every Java application. One Jlet per program; the active one gets the
// keys and the screen. The launcher (Main) runs its event loop on the program's main thread.
public abstract class Jlet {
    public static final int DESTROYED = 0;
    public static final int ACTIVE = 1;
    public static final int PAUSED = 2;

    // Keep this order: the fields are read by position.
    int state;
    int id;
    Display dis;
    EventQueue eq;

    static int jam_id = -1; // the first Jlet created since boot
    static Jlet[] jlets = new Jlet[4]; // by program id
    static Jlet activeJlet;

    protected Jlet() {
        state = ACTIVE;
        id = Kernel.getPrgID();
        Jlet previous;
        synchronized (lock()) {
            if (jam_id == -1) {
                jam_id = id;
            }
            if (id >= jlets.length) {
                Jlet[] grown = new Jlet[2 * id];
                System.arraycopy(jlets, 0, grown, 0, jlets.length);
                jlets = grown;
            }
            if (jlets[id] != null) {
                throw new IllegalArgumentException("Jlet of program " + id + " exists");
            }
            jlets[id] = this;
            previous = activeJlet;
            activeJlet = this;
        }
        if (previous != null) {
            previous.notifyPaused();
        }
        state = ACTIVE;
        dis = Display.getDefaultDisplay();
    }

    // The table's monitor: the class object when it can be found, else the table itself.
    static Object lock() {
        try {
            return Class.forName("org.kwis.msp.lcdui.Jlet");
        } catch (ClassNotFoundException e) {
            return jlets;
        }
    }

    protected abstract void startApp(String[] args);

    protected abstract void destroyApp(boolean unconditional) throws JletStateChangeException;

    protected void pauseApp() {
        System.out.println("pauseApp!!");
    }

    protected void resumeApp() {
        System.out.println("resumeApp!!");
    }

    // Asks for the paused state: the APP_STOP event runs pauseApp on the main thread.
    public final synchronized void notifyPaused() {
        if (state == ACTIVE) {
            queueAppEvent(EventQueue.APP_STOP);
            state = PAUSED;
        }
    }

    public final synchronized void requestResumed() {
        if (state == PAUSED) {
            queueAppEvent(EventQueue.APP_RESUME);
            state = ACTIVE;
        }
    }

    // Ends the Jlet: the launcher's loop stops before the next event.
    public final void notifyDestroyed() {
        System.out.println("Jlet notifyDestoryed");
        synchronized (this) {
            if (state != DESTROYED) {
                state = DESTROYED;
                queueAppEvent(EventQueue.APP_DESTROY);
            }
        }
    }

    private void queueAppEvent(int what) {
        if (eq != null) {
            int[] ev = {EventQueue.APP_EVENT, what, 0, 0};
            eq.postEvent(ev);
        }
    }

    public static Jlet getActiveJlet() {
        return activeJlet;
    }

    // Null when the id names no Jlet.
    public static Jlet getJletFromPID(int id) {
        Jlet[] table = jlets;
        if (id < 0 || id >= table.length) {
            return null;
        }
        return table[id];
    }

    // The Jlet of the calling program.
    public static Jlet getCurrentJlet() {
        return getJletFromPID(Kernel.getPrgID());
    }

    public int getCurrentProgramID() {
        return id;
    }

    public EventQueue getEventQueue() {
        return eq;
    }

    public Display getDisplay() {
        return dis;
    }

    public String getAppProperty(String name) {
        return null;
    }

    public static void setActiveJlet(Jlet jlet) {
        if (jlet == null) {
            throw new NullPointerException();
        }
        Jlet previous = activeJlet;
        if (previous != null) {
            previous.notifyPaused();
        }
        activeJlet = jlet;
        jlet.requestResumed();
    }

    // A program stopped: drop what the Java side holds for it and the Jlets from the top of
    // the table down to its id; the highest Jlet left becomes active.
    public static synchronized void removeAllResource(int id) {
        Image.removeAllImage(id);
        EventDispatcher.removeAllReference(id);
        DisplayProxy.removeAllSeriallyRunnable(id);
        InputMethodHandler.removeAllReference(id);
        com.tolven.javax.microedition.io.http.removeAllconnections(id);
        if (id < 0) {
            return;
        }
        boolean activeGone = false;
        for (int i = jlets.length - 1; i >= id; i--) {
            if (jlets[i] != null && jlets[i] == activeJlet) {
                activeGone = true;
            }
            jlets[i] = null;
        }
        if (activeGone) {
            activeJlet = null;
            for (int i = jlets.length - 1; i >= 0; i--) {
                if (jlets[i] != null) {
                    activeJlet = jlets[i];
                    System.out.println("active " + activeJlet);
                    activeJlet.requestResumed();
                    break;
                }
            }
        }
    }
}
