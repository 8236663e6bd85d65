package kernel;

import org.kwis.msf.core.Kernel;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;

// A system program that starts the program of its exec string (args[1], if any) with the
// rights of that program's own "__env__", prints each program that ends, and ends when it is
// the last program left.
public class Runner extends Jlet implements JletEventListener {
    public void notifyEvent(int type, int p1, int p2) {
        if (type == EventQueue.CHILDSTOP_EVENT) {
            System.out.println("ended " + p1);
            if (Kernel.getPrgInfo().length == 1) {
                notifyDestroyed();
            }
        }
    }

    protected void startApp(String[] args) {
        Display.getDefaultDisplay().addJletEventListener(this);
        if (args.length > 1) {
            System.out.println("started " + Kernel.execute(args[1], null));
        }
    }

    protected void destroyApp(boolean unconditional) {}
}
