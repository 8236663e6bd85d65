package diff;

// Exceptions leaving synchronized methods and blocks release their monitors: another thread
// gets every lock afterwards.
public class SyncExceptions {
    static Object lock = new Object();
    static int depth;

    static synchronized void failStatic(int n) {
        depth++;
        if (n == 0) {
            throw new IllegalArgumentException();
        }
        failStatic(n - 1);
    }

    synchronized int failInstance(int n) {
        if (n == 0) {
            throw new ArithmeticException();
        }
        return failInstance(n - 1) + 1;
    }

    static void block(Object o, int n) {
        synchronized (o) {
            synchronized (lock) {
                if (n == 0) {
                    throw new NullPointerException();
                }
                block(o, n - 1);
            }
        }
    }

    static int returnFromBlock(Object o) {
        synchronized (o) {
            return 7;
        }
    }

    public static void main(String[] args) throws Exception {
        final SyncExceptions self = new SyncExceptions();
        final Object other = new Object();
        try {
            failStatic(3);
        } catch (IllegalArgumentException e) {
            System.out.println("static failed at depth " + depth);
        }
        try {
            self.failInstance(4);
        } catch (ArithmeticException e) {
            System.out.println("instance failed");
        }
        try {
            block(other, 5);
        } catch (NullPointerException e) {
            System.out.println("block failed");
        }
        System.out.println("return " + returnFromBlock(other));
        Thread t = new Thread() {
            public void run() {
                synchronized (lock) {
                    synchronized (other) {
                        System.out.println("thread has lock and other");
                    }
                }
                synchronized (SyncExceptions.class) {
                    System.out.println("thread has the class");
                }
                synchronized (self) {
                    System.out.println("thread has self");
                }
            }
        };
        t.start();
        t.join();
        System.out.println("joined");
    }
}
