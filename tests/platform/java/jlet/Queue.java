package jlet;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;

// The Jlet's own event queue: 32 events fit, the 33rd is refused, they come back in order;
// getNextEvent refuses a missing or short array and any thread but its owner.
public class Queue extends Jlet {
    protected void startApp(String[] args) {
        final EventQueue q = getEventQueue();
        int[] ev = new int[4];
        for (int i = 0; i < 33; i++) {
            ev[0] = EventQueue.USER_EVENT + i;
            ev[1] = i;
            ev[2] = -i;
            ev[3] = i * 1000;
            if (!q.postEvent(ev)) {
                System.out.println("refused " + i);
            }
        }
        int wrong = 0;
        for (int i = 0; i < 32; i++) {
            q.getNextEvent(ev);
            if (ev[0] != EventQueue.USER_EVENT + i || ev[1] != i || ev[2] != -i
                    || ev[3] != i * 1000) {
                wrong++;
            }
        }
        System.out.println("read back, wrong " + wrong);
        // room again after reading
        System.out.println("posted again " + q.postEvent(ev));

        try {
            q.getNextEvent(null);
        } catch (NullPointerException e) {
            System.out.println("null: " + e.getMessage());
        }
        try {
            q.getNextEvent(new int[3]);
        } catch (ArrayIndexOutOfBoundsException e) {
            System.out.println("short: " + e.getMessage());
        }
        Thread other = new Thread() {
            public void run() {
                try {
                    q.getNextEvent(new int[4]);
                    System.out.println("other thread read");
                } catch (IllegalThreadStateException e) {
                    System.out.println("other: " + e.getMessage());
                }
            }
        };
        other.start();
        try {
            other.join();
        } catch (InterruptedException e) {
        }
        notifyDestroyed();
    }

    protected void destroyApp(boolean unconditional) {
    }
}
