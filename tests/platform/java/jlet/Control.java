package jlet;

import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;
import org.kwis.msp.lcdui.SystemEventListener;

// Hears the control dialog: annunciator changes through its display's listener, system
// messages (application event 38) through their route; the first system message ends it.
public class Control extends Jlet implements SystemEventListener, JletEventListener {
    public void notifySystemEvent(int type, int p1, int p2, int p3) {
        System.out.println("system event " + type + " " + p1 + " " + p2 + " " + p3);
        notifyDestroyed();
    }

    public void notifyEvent(int type, int p1, int p2) {
        if (type == EventQueue.ANN_EVENT) {
            System.out.println("annunciator " + p1 + " " + p2);
        } else if (type == EventQueue.USER_EVENT) {
            getEventQueue().setSystemEventListener(38, this);
            System.out.println("ready");
        }
    }

    protected void startApp(String[] args) {
        Display.getDefaultDisplay().addJletEventListener(this);
        int[] user = {EventQueue.USER_EVENT, 0, 0, 0};
        getEventQueue().postEvent(user);
    }

    protected void destroyApp(boolean unconditional) {
    }
}
