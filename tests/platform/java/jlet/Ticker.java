package jlet;

import org.kwis.msp.lcdui.Jlet;

// Sleeps in steps of 10 ms on a thread of its own and prints the longest step once it has
// seen one over 200 ms (the VM was suspended) or after 1 s.
public class Ticker extends Jlet {
    protected void startApp(String[] args) {
        new Thread() {
            public void run() {
                long longest = 0;
                long last = System.currentTimeMillis();
                long end = last + 1000;
                System.out.println("ticking");
                while (longest <= 200 && last < end) {
                    try {
                        Thread.sleep(10);
                    } catch (InterruptedException e) {
                    }
                    long now = System.currentTimeMillis();
                    longest = Math.max(longest, now - last);
                    last = now;
                }
                System.out.println("longest step over 200 ms " + (longest > 200));
                notifyDestroyed();
            }
        }.start();
    }

    protected void destroyApp(boolean unconditional) {
    }
}
