package kernel;

import org.kwis.msf.core.Kernel;
import org.kwis.msp.lcdui.Jlet;

// The system program of the C tests: once it runs (its display, and with it the event
// dispatcher, is its own), the test's native does its work as this program; it ends once it is
// the last program left.
public class Host extends Jlet {
    static native void run();

    protected void startApp(String[] args) {
        run();
        try {
            while (Kernel.getPrgInfo().length > 1) {
                Thread.sleep(5);
            }
        } catch (InterruptedException e) {
        }
        notifyDestroyed();
    }

    protected void destroyApp(boolean unconditional) {}
}
