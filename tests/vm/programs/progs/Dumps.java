package progs;

// Asks for the dumps from a frame whose arguments are known, beside a sleeping thread.
public class Dumps {
    public static void main(String[] args) throws InterruptedException {
        Thread sleeper = new Thread() {
            public void run() {
                try {
                    Thread.sleep(100000);
                } catch (InterruptedException e) {
                }
            }
        };
        sleeper.start();
        Thread.sleep(20);
        frame(5, 7L, -3, "x");
        wide(null, null, null, null, null, null, null, null, null, null, null, null, null, null,
                null, null, null, null, null, null, null, null, null, null, null, null, null, null,
                null, null);
        Host.exit(0);
    }

    // Its argument text is longer than a dump line holds.
    static void wide(StringBuffer[][] a0, StringBuffer[][] a1, StringBuffer[][] a2, StringBuffer[][] a3, StringBuffer[][] a4, StringBuffer[][] a5, StringBuffer[][] a6, StringBuffer[][] a7, StringBuffer[][] a8, StringBuffer[][] a9, StringBuffer[][] a10, StringBuffer[][] a11, StringBuffer[][] a12, StringBuffer[][] a13, StringBuffer[][] a14, StringBuffer[][] a15, StringBuffer[][] a16, StringBuffer[][] a17, StringBuffer[][] a18, StringBuffer[][] a19, StringBuffer[][] a20, StringBuffer[][] a21, StringBuffer[][] a22, StringBuffer[][] a23, StringBuffer[][] a24, StringBuffer[][] a25, StringBuffer[][] a26, StringBuffer[][] a27, StringBuffer[][] a28, StringBuffer[][] a29) {
        Host.dumpHere();
    }

    static void frame(int a, long b, int c, String d) {
        Host.argumentsOf(a, b, c, d);
    }
}
