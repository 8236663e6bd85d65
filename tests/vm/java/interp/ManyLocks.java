package interp;

// A hundred objects locked at once by one thread; another thread waits for one of them.
public class ManyLocks {
    static Object[] objects = new Object[100];

    static native int lockRecords();

    static void lockFrom(int i) throws Exception {
        if (i == objects.length) {
            Log.add("all locked with " + lockRecords() + " records");
            Thread t = new Thread() {
                public void run() {
                    synchronized (objects[50]) {
                        Log.add("other got 50");
                    }
                }
            };
            t.start();
            Thread.sleep(20);
            Log.add("unlocking");
            return;
        }
        synchronized (objects[i]) {
            lockFrom(i + 1);
        }
    }

    public static void main(String[] args) throws Exception {
        for (int i = 0; i < objects.length; i++) {
            objects[i] = new Object();
        }
        lockFrom(0);
        Thread.sleep(20);
        Log.add("records left " + lockRecords());
        Log.print();
    }
}
