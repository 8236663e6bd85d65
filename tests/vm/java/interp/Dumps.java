package interp;

// Two threads for the dumps: main runs, a second one waits.
public class Dumps {
    static Object o = new Object();

    public static void main(String[] args) throws Exception {
        Thread t = new Thread() {
            public void run() {
                synchronized (o) {
                    try {
                        o.wait();
                    } catch (InterruptedException e) {
                        System.out.println("interrupted");
                    }
                }
            }
        };
        t.start();
        Thread.sleep(10);
        System.out.println("running");
        long end = System.currentTimeMillis() + 600;
        while (System.currentTimeMillis() < end) {
        }
        System.out.println("sleeping");
        Thread.sleep(600);
        synchronized (o) {
            o.notify();
        }
        t.join();
        System.out.println("done");
    }
}
