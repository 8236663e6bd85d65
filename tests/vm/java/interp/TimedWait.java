package interp;

// wait(100) without a notify returns after about 100 ms with the lock taken twice again.
public class TimedWait {
    static Object o = new Object();

    public static void main(String[] args) throws Exception {
        long waited;
        synchronized (o) {
            synchronized (o) {
                long t0 = System.currentTimeMillis();
                o.wait(100);
                waited = System.currentTimeMillis() - t0;
            }
            Log.add("still held once");
        }
        System.out.println(waited >= 95 ? "waited enough" : "woke early " + waited);
        System.out.println(waited < 2000 ? "not too long" : "too long " + waited);
        Thread t = new Thread() {
            public void run() {
                synchronized (o) {
                    Log.add("other thread locks it");
                }
            }
        };
        t.start();
        t.join();
        Log.print();
    }
}
