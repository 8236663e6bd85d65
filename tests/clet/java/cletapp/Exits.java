package cletapp;

import org.kwis.msf.core.Kernel;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;

// The system program that starts the Clet's cletapp.Quit and outlives it.
public class Exits extends Jlet implements JletEventListener {
    public void notifyEvent(int type, int p1, int p2) {
        if (type == EventQueue.CHILDSTOP_EVENT) {
            System.out.println("program " + p1 + " ended with " + p2 + ", programs left " +
                               Kernel.getPrgInfo().length);
            notifyDestroyed();
        }
    }

    protected void startApp(String[] args) {
        Display.getDefaultDisplay().addJletEventListener(this);
        System.out.println("started " +
                           Kernel.execute("104cletapp.Quit:/W/apps/clet/cletapp.jar", null));
    }

    protected void destroyApp(boolean unconditional) {}
}
