package interp;

// Its static initialiser dies inside two synchronized frames on one object.
public class GuestInit {
    static int value = new Locker().outer();

    static native void die();

    static class Locker {
        synchronized int outer() {
            return inner() + 1;
        }

        synchronized int inner() {
            die();
            return 1;
        }
    }
}
