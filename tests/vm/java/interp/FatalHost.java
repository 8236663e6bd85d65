package interp;

// The first program: it waits for a lock that a second program holds when it dies.
public class FatalHost {
    static native void die();

    static native String scratchState();

    public static void main(String[] args) throws Exception {
        System.out.println("host starts");
        Thread.sleep(100);
        synchronized (Thread.class) {
            System.out.println("host got the lock");
        }
        System.out.println("host scratch " + scratchState());
        if (args.length > 0) {
            System.out.println("host dies");
            die();
        }
        System.out.println("host ends");
    }
}
