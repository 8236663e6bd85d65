package interp;

// A thread that does not own a monitor cannot release it.
public class NonOwner {
    static Object lock = new Object();
    static boolean holding;

    static native void exitMonitor(Object o);

    public static void main(String[] args) throws Exception {
        Thread a = new Thread() {
            public void run() {
                synchronized (lock) {
                    holding = true;
                    try {
                        Thread.sleep(100);
                    } catch (InterruptedException e) {
                        Log.add("interrupted");
                    }
                    Log.add("A still owns it");
                }
            }
        };
        a.start();
        while (!holding) {
            Thread.sleep(5);
        }
        try {
            exitMonitor(lock);
            Log.add("released by a stranger");
        } catch (IllegalMonitorStateException e) {
            Log.add("IllegalMonitorStateException");
        }
        synchronized (lock) {
            Log.add("main got it");
        }
        a.join();
        Log.print();
    }
}
