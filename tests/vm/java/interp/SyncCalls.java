package interp;

// A synchronized method, a static synchronized method and a synchronized block, a million
// times each from one thread, between two readings of the lock records taken.
public class SyncCalls {
    static native long recordsTaken();

    int count;
    static int total;

    synchronized void bump() {
        count++;
    }

    static synchronized void bumpStatic() {
        total++;
    }

    public static void main(String[] args) {
        SyncCalls s = new SyncCalls();
        long before = recordsTaken();
        for (int i = 0; i < 1000000; i++) {
            s.bump();
            bumpStatic();
            synchronized (s) {
                s.count++;
            }
        }
        long taken = recordsTaken() - before;
        System.out.println("count " + s.count + " total " + total + " records " + taken);
    }
}
