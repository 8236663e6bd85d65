package threads;

// Two threads spin in loops that call nothing (a goto loop and a loop closed by a conditional
// branch) while main sleeps: main wakes only if the spinners give way at their slices.
public class Spin {
    static volatile int gotoRounds;
    static volatile int branchRounds;

    public static void main(String[] args) throws Exception {
        Thread a = new Thread() {
            public void run() {
                for (;;) {
                    gotoRounds++;
                }
            }
        };
        Thread b = new Thread() {
            public void run() {
                long n = 0;
                while (n >= 0) {
                    n++;
                    branchRounds = (int) n | 1;
                }
            }
        };
        a.start();
        b.start();
        Thread.sleep(50);
        int seenA = gotoRounds, seenB = branchRounds;
        Thread.sleep(50);
        System.out.println("main woke, both spun " + (gotoRounds != seenA && branchRounds != seenB));
        System.out.println("spinning");
        Thread.sleep(100000);
    }
}
