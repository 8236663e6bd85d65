package threads;

// Three busy threads of priorities 1, 5 and 10 share the VM while main sleeps: each runs for
// its priority in milliseconds before the next one's turn. Each hands the test what the
// scheduler granted it before it ends.
public class Busy {
    static volatile boolean stop;
    static long[] counts = new long[3];

    static native void granted(int worker);

    public static void main(String[] args) throws Exception {
        int[] priorities = {1, 5, 10};
        Thread[] workers = new Thread[3];
        for (int i = 0; i < 3; i++) {
            final int n = i;
            workers[i] = new Thread() {
                public void run() {
                    long c = 0;
                    while (!stop) {
                        c++;
                    }
                    counts[n] = c;
                    granted(n);
                }
            };
            workers[i].setPriority(priorities[i]);
        }
        for (int i = 0; i < 3; i++) {
            workers[i].start();
        }
        Thread.sleep(Integer.parseInt(args[0]));
        stop = true;
        for (int i = 0; i < 3; i++) {
            workers[i].join();
        }
        System.out.println("counts " + counts[0] + " " + counts[1] + " " + counts[2]);
    }
}
