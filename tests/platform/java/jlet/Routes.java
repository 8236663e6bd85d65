package jlet;

import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;
import org.kwis.msp.lcdui.SystemEventListener;

// Short-message, call and application events by their routes. A short message dispatched
// before any listener is set throws in the loop, which goes on; then the Jlet takes the
// routes of short messages and application event 33 and prints what arrives.
public class Routes extends Jlet implements SystemEventListener, JletEventListener {
    public void notifySystemEvent(int type, int p1, int p2, int p3) {
        System.out.println("system event " + type + " " + p1 + " " + p2 + " " + p3);
        if (type == 33) {
            notifyDestroyed();
        }
    }

    public void notifyEvent(int type, int p1, int p2) {
        if (type != EventQueue.USER_EVENT) {
            return;
        }
        EventQueue q = getEventQueue();
        System.out.println("sms " + q.setSystemEventListener(EventQueue.SMS_EVENT, this));
        System.out.println("user 33 " + q.setSystemEventListener(33, this));
        System.out.println("annunciator " + q.setSystemEventListener(EventQueue.ANN_EVENT, this));
        System.out.println("drop call " + q.removeSystemEventListener(EventQueue.CALL_EVENT));
        System.out.println("ready");
    }

    protected void startApp(String[] args) {
        Display.getDefaultDisplay().addJletEventListener(this);
        int[] sms = {EventQueue.SMS_EVENT, 1, 2, 3};
        getEventQueue().postEvent(sms);
        int[] user = {EventQueue.USER_EVENT, 0, 0, 0};
        getEventQueue().postEvent(user);
    }

    protected void destroyApp(boolean unconditional) {
    }
}
