package jlet;

import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.Jlet;

// callSerially from another thread: the runnables run in order on the Jlet's main thread.
public class Serial extends Jlet {
    Thread main;

    class Step implements Runnable {
        final int n;

        Step(int n) {
            this.n = n;
        }

        public void run() {
            boolean onMain = Thread.currentThread() == main;
            System.out.println("run " + n + " on the main thread " + onMain);
            if (n == 3) {
                notifyDestroyed();
            }
        }
    }

    protected void startApp(String[] args) {
        main = Thread.currentThread();
        final Display dis = Display.getDefaultDisplay();
        dis.callSerially(new Step(1));
        new Thread() {
            public void run() {
                dis.callSerially(new Step(2));
                dis.callSerially(new Step(3));
            }
        }.start();
    }

    protected void destroyApp(boolean unconditional) {
    }
}
