package cletapp;

import org.kwis.msf.core.Kernel;
import org.kwis.msp.lcdui.Jlet;

// The system program of the handle test: the test's make() draws its frame buffer, image and
// list and starts cletapp.Meddler with their handles; check() looks at them once the meddler
// has ended.
public class Owner extends Jlet {
    static native void make();
    static native void check();

    protected void startApp(String[] args) {
        make();
        try {
            while (Kernel.getPrgInfo().length > 1) {
                Thread.sleep(5);
            }
        } catch (InterruptedException e) {
        }
        check();
        notifyDestroyed();
    }

    protected void destroyApp(boolean unconditional) {}
}
