package diff;

// wait and notify between threads: a one-slot buffer gives the same sequence under any
// interleaving.
public class Monitors {
    static class Slot {
        int value;
        boolean full;

        synchronized void put(int v) throws InterruptedException {
            while (full) {
                wait();
            }
            value = v;
            full = true;
            notifyAll();
        }

        synchronized int take() throws InterruptedException {
            while (!full) {
                wait();
            }
            full = false;
            notifyAll();
            return value;
        }
    }

    public static void main(String[] args) throws Exception {
        final Slot slot = new Slot();
        Thread producer = new Thread() {
            public void run() {
                try {
                    for (int i = 1; i <= 30; i++) {
                        slot.put(i * i);
                    }
                    slot.put(-1);
                } catch (InterruptedException e) {
                    System.out.println("interrupted");
                }
            }
        };
        producer.start();
        int total = 0;
        for (;;) {
            int v = slot.take();
            if (v < 0) {
                break;
            }
            total += v;
            System.out.println("got " + v);
        }
        producer.join();
        System.out.println("total " + total);
        Object o = new Object();
        try {
            o.notify();
        } catch (IllegalMonitorStateException e) {
            System.out.println("notify without the lock");
        }
        try {
            o.wait(10);
        } catch (IllegalMonitorStateException e) {
            System.out.println("wait without the lock");
        }
        synchronized (o) {
            o.wait(20);
            System.out.println("timed wait returned");
        }
    }
}
