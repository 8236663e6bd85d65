package interp;

// Two threads contending for one lock: the second waits, and the first's exit hands the
// lock over before the first goes on.
public class Contend {
    static Object lock = new Object();

    public static void main(String[] args) throws Exception {
        Thread b = new Thread() {
            public void run() {
                Log.add("B wants");
                synchronized (lock) {
                    Log.add("B in");
                }
                Log.add("B out");
            }
        };
        synchronized (lock) {
            Log.add("A in");
            b.start();
            Thread.sleep(50);
            Log.add("A leaving");
        }
        Log.add("A after");
        b.join();
        Log.print();
    }
}
