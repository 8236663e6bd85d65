package jlet;

import com.tolven.javax.microedition.io.sms;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.SystemEventListener;

// Hears the control dialog's short messages: the first is read through the store's channel
// (at most 10 text bytes), the others counted; a system message (38) ends it.
public class Sms extends Jlet implements SystemEventListener {
    int events;

    public void notifySystemEvent(int type, int p1, int p2, int p3) {
        if (type == 38) {
            System.out.println("events " + events);
            notifyDestroyed();
            return;
        }
        if (type != EventQueue.SMS_EVENT || events++ > 0) {
            return;
        }
        try {
            sms s = new sms();
            int fd = s.open0("SHORTMSG", 0);
            byte[] sender = new byte[16];
            byte[] text = new byte[40];
            int n = s.recv0(fd, sender, text, 10, new byte[7]);
            System.out.println("read " + n + " " + new String(sender, 0, 10) + " "
                               + new String(text, 0, n));
            s.close0(fd);
        } catch (Exception e) {
            System.out.println("read " + e);
        }
    }

    protected void startApp(String[] args) {
        getEventQueue().setSystemEventListener(EventQueue.SMS_EVENT, this);
        getEventQueue().setSystemEventListener(38, this);
        System.out.println("ready");
    }

    protected void destroyApp(boolean unconditional) {
    }
}
