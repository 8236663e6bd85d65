package diff;

import java.util.Timer;
import java.util.TimerTask;
import java.util.Vector;

// Threads that end, joins, sleeps, timers whose tasks run in the order of their times.
public class ThreadOps {
    static int shared;
    static final Object sharedLock = new Object();

    public static void main(String[] args) throws Exception {
        final int[] sum = new int[1];
        Thread worker = new Thread() {
            public void run() {
                for (int i = 1; i <= 1000; i++) {
                    sum[0] += i;
                    if (i % 100 == 0) {
                        Thread.yield();
                    }
                }
            }
        };
        System.out.println("before start alive " + worker.isAlive());
        worker.start();
        worker.join();
        System.out.println("joined sum " + sum[0] + " alive " + worker.isAlive());
        try {
            worker.start();
        } catch (IllegalThreadStateException e) {
            System.out.println("restart refused");
        }
        final Thread[] seen = new Thread[1];
        Thread self = new Thread(new Runnable() {
            public void run() {
                seen[0] = Thread.currentThread();
            }
        });
        self.start();
        self.join();
        System.out.println("currentThread " + (seen[0] == self));
        try {
            Thread.sleep(-1);
        } catch (IllegalArgumentException e) {
            System.out.println("negative sleep");
        }
        try {
            self.setPriority(11);
        } catch (IllegalArgumentException e) {
            System.out.println("bad priority");
        }
        Thread.sleep(0);
        long start = System.currentTimeMillis();
        Thread.sleep(50);
        System.out.println("slept " + (System.currentTimeMillis() - start >= 45));
        Thread[] counters = new Thread[4];
        for (int i = 0; i < counters.length; i++) {
            final int n = i;
            counters[i] = new Thread() {
                public void run() {
                    for (int k = 0; k < 500; k++) {
                        synchronized (sharedLock) {
                            shared += n;
                        }
                    }
                }
            };
            counters[i].setPriority(Thread.MIN_PRIORITY + 3 * i);
            counters[i].start();
        }
        for (int i = 0; i < counters.length; i++) {
            counters[i].join();
        }
        System.out.println("shared " + shared);
        final Vector order = new Vector();
        Timer timer = new Timer();
        int[] delays = {60, 20, 40, 0, 80};
        for (int i = 0; i < delays.length; i++) {
            final int d = delays[i];
            timer.schedule(new TimerTask() {
                public void run() {
                    order.addElement(new Integer(d));
                }
            }, d);
        }
        TimerTask cancelled = new TimerTask() {
            public void run() {
                order.addElement("cancelled ran");
            }
        };
        timer.schedule(cancelled, 30);
        System.out.println("cancel " + cancelled.cancel() + " again " + cancelled.cancel());
        final int[] ticks = new int[1];
        timer.schedule(new TimerTask() {
            public void run() {
                if (++ticks[0] == 3) {
                    cancel();
                }
            }
        }, 5, 10);
        while (order.size() < delays.length || ticks[0] < 3) {
            Thread.sleep(10);
        }
        System.out.println("timer order " + order + " ticks " + ticks[0]);
        timer.cancel();
        try {
            timer.schedule(cancelled, 1);
        } catch (IllegalStateException e) {
            System.out.println("cancelled timer refuses");
        }
        final Object lock = new Object();
        final boolean[] flag = new boolean[1];
        Thread notifier = new Thread() {
            public void run() {
                synchronized (lock) {
                    flag[0] = true;
                    lock.notifyAll();
                }
            }
        };
        synchronized (lock) {
            notifier.start();
            while (!flag[0]) {
                lock.wait(1000);
            }
        }
        System.out.println("notified " + flag[0]);
        synchronized (lock) {
            long t0 = System.currentTimeMillis();
            lock.wait(30);
            System.out.println("timed wait " + (System.currentTimeMillis() - t0 >= 25));
        }
    }
}
