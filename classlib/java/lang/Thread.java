package java.lang;

public class Thread implements Runnable {
    public static final int MIN_PRIORITY = 1;
    public static final int NORM_PRIORITY = 5;
    public static final int MAX_PRIORITY = 10;

    // The virtual machine reads these three fields in this order.
    private int priority;
    private int thQ;
    private Runnable toRun;

    public Thread() {
        priority = NORM_PRIORITY;
    }

    public Thread(Runnable target) {
        priority = NORM_PRIORITY;
        toRun = target;
    }

    public static native Thread currentThread();

    public static native void yield();

    public static native void sleep(long millis) throws InterruptedException;

    public native synchronized void start();

    public void run() {
        if (toRun != null) {
            toRun.run();
        }
    }

    public final native boolean isAlive();

    public final void setPriority(int newPriority) {
        if (newPriority < MIN_PRIORITY || newPriority > MAX_PRIORITY) {
            throw new IllegalArgumentException();
        }
        priority = newPriority;
        setPriority0(newPriority);
    }

    public final int getPriority() {
        return priority;
    }

    private native void setPriority0(int newPriority);

    public static native int activeCount();

    public final void join() throws InterruptedException {
        while (isAlive()) {
            sleep(100L);
        }
    }

    public String toString() {
        return "Thread[".concat(String.valueOf(priority)).concat("]");
    }
}
