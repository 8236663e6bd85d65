package interp;

// A static initialiser that fails twice: each failure reaches the user as the one
// preallocated Error, and the next use runs the initialiser again, also from another thread.
public class ClinitRetry {
    static int attempts;

    static class Fails {
        static int value = compute();

        static int compute() {
            attempts++;
            if (attempts < 3) {
                throw new IllegalStateException2();
            }
            return 42;
        }
    }

    static class IllegalStateException2 extends RuntimeException {
    }

    static Error first;
    static String threadSaw;

    public static void main(String[] args) throws Exception {
        try {
            System.out.println("value " + Fails.value);
        } catch (Error e) {
            first = e;
            System.out.println("first use failed");
        }
        Thread t = new Thread() {
            public void run() {
                try {
                    threadSaw = "value " + Fails.value;
                } catch (Error e) {
                    threadSaw = e == first ? "the same Error" : "another Error";
                }
            }
        };
        t.start();
        t.join();
        System.out.println("thread: " + threadSaw);
        System.out.println("third use: value " + Fails.value + " after " + attempts);
    }
}
