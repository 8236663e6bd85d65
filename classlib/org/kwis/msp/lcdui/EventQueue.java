package org.kwis.msp.lcdui;

import org.kwis.msf.core.Kernel;
import org.kwis.msp.media.Clip;

// A Jlet's queue of events: 32 events of 4 words, filled by the event dispatcher thread and
// by the Jlet itself, read only by the Jlet's main thread.
public class EventQueue {
    public static final int KEY_EVENT = 1;
    public static final int POINTER_EVENT = 2;
    public static final int SMS_EVENT = 4;
    public static final int RSSI_EVENT = 5;
    public static final int BATT_EVENT = 6;
    public static final int CALL_EVENT = 7;
    public static final int ANN_EVENT = 8;
    public static final int SYSTEM_USER_EVENT = 30;
    public static final int SYSTEM_EVENT_END = 40;
    public static final int REPAINT_EVENT = 41;
    public static final int TIMER_EVENT = 42;
    public static final int CALL_SERIALLY_EVENT = 43;
    public static final int APP_EVENT = 100;
    public static final int CHILDSTART_EVENT = 101;
    public static final int CHILDSTOP_EVENT = 102;
    public static final int ANNUNCIATOR_CHANGE_EVENT = 103;
    public static final int MEDIA_EVENT = 4100;
    public static final int USER_EVENT = 20480;

    public static final int KEY_PRESSED = 1;
    public static final int KEY_RELEASED = 2;
    public static final int KEY_REPEATED = 3;
    public static final int KEY_TYPED = 4;

    public static final int POINTER_PRESSED = 1;
    public static final int POINTER_RELEASED = 2;
    public static final int POINTER_DRAGGED = 3;

    public static final int APP_STOP = 1;
    public static final int APP_RESUME = 2;
    public static final int APP_DESTROY = 3;
    public static final int APP_ACTIVE = 4;

    // Game actions (Display.getGameAction).
    public static final int UP = 1;
    public static final int LEFT = 2;
    public static final int RIGHT = 5;
    public static final int DOWN = 6;
    public static final int FIRE = 8;
    public static final int GAME_A = 9;
    public static final int GAME_B = 10;
    public static final int GAME_C = 11;
    public static final int GAME_D = 12;
    public static final int SOFT1 = 90;
    public static final int SOFT2 = 91;
    public static final int SOFT3 = 92;
    public static final int SIDE_UP = 96;
    public static final int SIDE_DOWN = 97;
    public static final int SIDE_SEL = 98;
    public static final int CLEAR = 99;

    // Handset key codes.
    public static final int KEY_NUM0 = '0';
    public static final int KEY_NUM1 = '1';
    public static final int KEY_NUM2 = '2';
    public static final int KEY_NUM3 = '3';
    public static final int KEY_NUM4 = '4';
    public static final int KEY_NUM5 = '5';
    public static final int KEY_NUM6 = '6';
    public static final int KEY_NUM7 = '7';
    public static final int KEY_NUM8 = '8';
    public static final int KEY_NUM9 = '9';
    public static final int KEY_STAR = '*';
    public static final int KEY_POUND = '#';
    public static final int KEY_UP = -1;
    public static final int KEY_DOWN = -2;
    public static final int KEY_LEFT = -3;
    public static final int KEY_RIGHT = -4;
    public static final int KEY_SELECT = -5;
    public static final int KEY_SOFT1 = -6;
    public static final int KEY_SOFT2 = -7;
    public static final int KEY_SOFT3 = -8;
    public static final int KEY_SEND = -10;
    public static final int KEY_END = -11;
    public static final int KEY_POWER = -12;
    public static final int KEY_SIDE_UP = -13;
    public static final int KEY_SIDE_DOWN = -14;
    public static final int KEY_SIDE_SEL = -15;
    public static final int KEY_CLEAR = -16;

    public static final int EVENT_BUFFER_COUNT = 32;
    public static final int EVENT_SIZE = 4;

    // Keep this order: the fields are read by position.
    int[] buf;
    int front; // last position read
    int rear; // last position written
    int left; // events queued
    Thread th; // the owner: the first thread that read
    Display dis;
    Jlet app;
    SystemEventListener systemEventListener;

    EventQueue(Jlet app, Display dis) {
        buf = new int[EVENT_BUFFER_COUNT * EVENT_SIZE];
        this.app = app;
        this.dis = dis;
    }

    // Waits for the next event and copies its four words into ev. Only the owner reads.
    public void getNextEvent(int[] ev) {
        Thread me = Thread.currentThread();
        if (th == null) {
            th = me;
        }
        if (ev == null) {
            throw new NullPointerException("event is null");
        }
        if (th != me) {
            throw new IllegalThreadStateException("cannot get next event in other thread");
        }
        if (ev.length < EVENT_SIZE) {
            throw new ArrayIndexOutOfBoundsException("event array length must be larger than 3");
        }
        synchronized (this) {
            while (left == 0) {
                try {
                    wait();
                } catch (InterruptedException e) {
                    // the owner keeps waiting
                }
            }
            front = (front + 1) % EVENT_BUFFER_COUNT;
            int p = front * EVENT_SIZE;
            ev[0] = buf[p];
            ev[1] = buf[p + 1];
            ev[2] = buf[p + 2];
            ev[3] = buf[p + 3];
            left--;
        }
    }

    // Queues ev[0..3]; false when 32 events wait.
    public boolean postEvent(int[] ev) {
        return put(ev, 0);
    }

    // Queues a record of the system event queue less its header word.
    public boolean internalPostEvent(int[] rec) {
        return put(rec, 1);
    }

    private synchronized boolean put(int[] ev, int from) {
        if (left == EVENT_BUFFER_COUNT) {
            return false;
        }
        int w0 = ev[from];
        int w1 = ev[from + 1];
        int w2 = ev[from + 2];
        int w3 = ev[from + 3];
        rear = (rear + 1) % EVENT_BUFFER_COUNT;
        int p = rear * EVENT_SIZE;
        buf[p] = w0;
        buf[p + 1] = w1;
        buf[p + 2] = w2;
        buf[p + 3] = w3;
        left++;
        notifyAll();
        return true;
    }

    // An event for another program's Jlet: type and two words.
    public static void postEvent(int id, int[] ev) {
        EventDispatcher.postEvent(id, ev[0], ev[1], ev[2]);
    }

    // Hooks a listener that also hears every event of program id.
    public static void hookEvent(int id, JletEventListener listener) {
        EventDispatcher.hook(id, listener);
    }

    public void dispatchEvent(int[] ev) {
        int type = ev[0];
        switch (type) {
        case KEY_EVENT:
            dis.keyNotify(ev[1], ev[2]);
            break;
        case POINTER_EVENT:
            dis.pointerNotify(ev[1], ev[2], ev[3]);
            break;
        case SMS_EVENT:
        case CALL_EVENT:
            systemEventListener.notifySystemEvent(ev[0], ev[1], ev[2], ev[3]);
            break;
        case REPAINT_EVENT:
            dis.repaint(ev[1] >> 16, ev[2] >> 16, ev[1] & 0xFFFF, ev[2] & 0xFFFF);
            dis.serviceRepaints();
            break;
        case CALL_SERIALLY_EVENT:
            dis.dp.callSeriallyRunnable(ev[1]);
            break;
        case APP_EVENT:
            dispatchAppEvent(ev[1]);
            break;
        case MEDIA_EVENT: {
            // An event of an earlier play, or of a clip that is gone, finds no clip.
            Clip clip = event2Clip(ev[1], ev[3]);
            if (clip != null) {
                clip.playUpdate(ev[2], 0);
            }
            break;
        }
        default:
            if (type >= SYSTEM_USER_EVENT && type < SYSTEM_EVENT_END) {
                systemEventListener.notifySystemEvent(ev[0], ev[1], ev[2], ev[3]);
            } else {
                dis.eventNotify(ev[0], ev[1], ev[2]);
            }
        }
    }

    private void dispatchAppEvent(int what) {
        switch (what) {
        case APP_STOP:
            System.out.println("pause app ");
            try {
                app.pauseApp();
            } catch (Exception e) {
                System.out.println(e.toString());
            }
            break;
        case APP_RESUME:
            System.out.println("resume app ");
            try {
                app.resumeApp();
            } catch (Exception e) {
                System.out.println("resumeApp throws " + e);
            }
            try {
                dis.repaint();
            } catch (Exception e) {
                e.printStackTrace();
            }
            break;
        case APP_DESTROY:
            System.out.println("destroy app ");
            try {
                app.destroyApp(false);
                app.state = Jlet.DESTROYED;
            } catch (JletStateChangeException e) {
                System.out.println("destroyApp throws " + e);
            }
            break;
        case APP_ACTIVE:
            Jlet.setActiveJlet(app);
            break;
        }
    }

    // Routes short-message, call and application events of the type to this queue's
    // program. The lowest program id keeps short messages and calls.
    public boolean setSystemEventListener(int type, SystemEventListener listener) {
        if (!takeRoute(type, Kernel.getPrgID())) {
            return false;
        }
        systemEventListener = listener;
        ackRegisterSEL(type);
        return true;
    }

    public boolean removeSystemEventListener(int type) {
        return dropRoute(type, Kernel.getPrgID());
    }

    private static synchronized boolean takeRoute(int type, int me) {
        if (type == SMS_EVENT) {
            if (EventDispatcher.smsListener < me) {
                return false;
            }
            EventDispatcher.smsListener = me;
        } else if (type == CALL_EVENT) {
            if (EventDispatcher.callListener < me) {
                return false;
            }
            EventDispatcher.callListener = me;
        } else if (type >= SYSTEM_USER_EVENT && type < SYSTEM_EVENT_END) {
            EventDispatcher.userListener[type - SYSTEM_USER_EVENT] = me;
        } else {
            return false;
        }
        return true;
    }

    private static synchronized boolean dropRoute(int type, int me) {
        int none = EventDispatcher.NO_LISTENER;
        if (type == SMS_EVENT) {
            if (EventDispatcher.smsListener != me) {
                return false;
            }
            EventDispatcher.smsListener = none;
        } else if (type == CALL_EVENT) {
            if (EventDispatcher.callListener != me) {
                return false;
            }
            EventDispatcher.callListener = none;
        } else if (type >= SYSTEM_USER_EVENT && type < SYSTEM_EVENT_END) {
            if (EventDispatcher.userListener[type - SYSTEM_USER_EVENT] != me) {
                return false;
            }
            EventDispatcher.userListener[type - SYSTEM_USER_EVENT] = none;
        } else {
            return false;
        }
        return true;
    }

    // Tells the handset that a program listens for the event type.
    static native void ackRegisterSEL(int type);

    // The clip a media event names, while the play it reports is the clip's current one.
    static native Clip event2Clip(int clip, int playId);
}
