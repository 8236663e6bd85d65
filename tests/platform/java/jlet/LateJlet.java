package jlet;

import org.kwis.msp.lcdui.DisplayProxy;
import org.kwis.msp.lcdui.Jlet;

// The event dispatcher starts with the display classes, before any Jlet exists; a key that
// arrives then has nobody to go to. The Jlet made afterwards must still get its keys.
public class LateJlet extends Jlet {
    public static void main(String[] args) throws InterruptedException {
        System.out.println("dispatcher up " + DisplayProxy.CALL_SERIALLY);
        Thread.sleep(300); // a key press comes now
        LateJlet jlet = new LateJlet();
        new Thread() {
            public void run() {
                try {
                    Thread.sleep(2000);
                } catch (InterruptedException e) {
                }
                System.out.println("no key");
                System.exit(0);
            }
        }.start();
        System.out.println("jlet made");
        int[] ev = new int[4];
        jlet.getEventQueue().getNextEvent(ev);
        System.out.println("key " + ev[0] + " " + ev[1] + " " + (char) ev[2]);
        System.exit(0);
    }

    protected void startApp(String[] args) {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
