package interp;

// notify moves the first waiter only, which runs once the notifier leaves the monitor;
// notifyAll moves the rest.
public class Notify {
    static Object o = new Object();

    static Thread waiter(final String name) {
        Thread t = new Thread() {
            public void run() {
                synchronized (o) {
                    Log.add(name + " waits");
                    try {
                        o.wait();
                    } catch (InterruptedException e) {
                        Log.add("interrupted");
                    }
                    Log.add(name + " woke");
                }
            }
        };
        t.start();
        return t;
    }

    public static void main(String[] args) throws Exception {
        Thread w1 = waiter("W1");
        Thread.sleep(20);
        Thread w2 = waiter("W2");
        Thread w3 = waiter("W3");
        Thread.sleep(20);
        synchronized (o) {
            o.notify();
            Log.add("notified");
            Thread.sleep(30);
            Log.add("notifier leaves");
        }
        Thread.sleep(30);
        synchronized (o) {
            o.notifyAll();
            Log.add("notified all");
        }
        w1.join();
        w2.join();
        w3.join();
        Log.print();
    }
}
