package interp;

// A second program that holds a lock when a fatal error ends it.
public class FatalGuest {
    static native void die();

    public static void main(String[] args) throws Exception {
        synchronized (Thread.class) {
            System.out.println("guest holds the lock");
            Thread.sleep(50);
            die();
            System.out.println("guest survived");
        }
    }
}
