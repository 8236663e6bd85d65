package threads;

// Threads that sleep for the same time wake in the order they went to sleep.
public class SleepOrder {
    static StringBuffer order = new StringBuffer();

    public static void main(String[] args) throws Exception {
        Thread[] sleepers = new Thread[6];
        for (int i = 0; i < sleepers.length; i++) {
            final int n = i;
            sleepers[i] = new Thread() {
                public void run() {
                    try {
                        Thread.sleep(40);
                    } catch (InterruptedException e) {
                    }
                    order.append(n);
                }
            };
        }
        for (int i = 0; i < sleepers.length; i++) {
            sleepers[i].start();
            Thread.yield(); // let it reach its sleep before the next one starts
        }
        for (int i = 0; i < sleepers.length; i++) {
            sleepers[i].join();
        }
        System.out.println("woke " + order);
    }
}
