package jlet;

import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;
import org.kwis.msp.lcdui.JletStateChangeException;

// Life-cycle requests twice over: each queues its application event once; the events are
// read and dispatched by hand up to a marker, so the callbacks show in order. With the
// argument "refuse", two destroy events reach the launcher's loop and destroyApp refuses the
// first: the loop goes on to the second and stops after it.
public class Lifecycle extends Jlet {
    boolean refuse;

    protected void startApp(String[] args) {
        EventQueue q = getEventQueue();
        if (args.length > 1 && args[1].equals("refuse")) {
            refuse = true;
            Display.getDefaultDisplay().addJletEventListener(new JletEventListener() {
                public void notifyEvent(int type, int p1, int p2) {
                    System.out.println("event after the destroy " + type);
                }
            });
            int[] destroy = {EventQueue.APP_EVENT, EventQueue.APP_DESTROY, 0, 0};
            q.postEvent(destroy);
            q.postEvent(destroy);
            int[] user = {EventQueue.USER_EVENT, 0, 0, 0};
            q.postEvent(user);
            return;
        }
        notifyPaused();
        notifyPaused();
        requestResumed();
        requestResumed();
        notifyDestroyed();
        notifyDestroyed();
        int[] marker = {EventQueue.USER_EVENT, 0, 0, 0};
        q.postEvent(marker);
        int[] ev = new int[4];
        for (;;) {
            q.getNextEvent(ev);
            if (ev[0] == EventQueue.USER_EVENT) {
                break;
            }
            System.out.println("event " + ev[0] + " " + ev[1]);
            q.dispatchEvent(ev);
        }
    }

    protected void pauseApp() {
        System.out.println("paused");
    }

    protected void destroyApp(boolean unconditional) throws JletStateChangeException {
        System.out.println("destroyApp " + unconditional);
        if (refuse) {
            refuse = false;
            throw new JletStateChangeException("not yet");
        }
    }
}
