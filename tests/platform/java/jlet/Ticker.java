package jlet;

import org.kwis.msp.lcdui.Jlet;

// Sleeps in steps of 10 ms on a thread of its own and tells the test of every step, until the
// test answers that it has seen enough.
public class Ticker extends Jlet {
    static native boolean tick(int steps);

    protected void startApp(String[] args) {
        new Thread() {
            public void run() {
                System.out.println("ticking");
                int steps = 0;
                do {
                    try {
                        Thread.sleep(10);
                    } catch (InterruptedException e) {
                    }
                    steps++;
                } while (tick(steps));
                System.out.println("ticked");
                notifyDestroyed();
            }
        }.start();
    }

    protected void destroyApp(boolean unconditional) {
    }
}
