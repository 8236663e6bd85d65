package threads;

// Every thread blocked for a while: the VM idles.
public class Idle {
    static native void mark();

    public static void main(String[] args) throws Exception {
        final Object lock = new Object();
        Thread waiter = new Thread() {
            public void run() {
                synchronized (lock) {
                    try {
                        lock.wait(700);
                    } catch (InterruptedException e) {
                    }
                }
            }
        };
        waiter.start();
        mark();
        Thread.sleep(600);
        waiter.join();
        mark();
        System.out.println("idle done");
    }
}
