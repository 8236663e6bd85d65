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
        Host.exit(0);
    }

    static void frame(int a, long b, int c, String d) {
        Host.argumentsOf(a, b, c, d);
    }
}
