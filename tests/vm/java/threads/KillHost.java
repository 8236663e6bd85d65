package threads;

// The system program: waits until the second program's thread is parked, stops that
// program, then wakes the parked thread as a holder of a stale reference would.
public class KillHost {
    static native boolean guestParked();
    static native void stopGuestAndWakeIt();

    public static void main(String[] args) throws Exception {
        while (!guestParked()) {
            Thread.sleep(2);
        }
        stopGuestAndWakeIt();
        Thread.sleep(50);
        System.out.println("host goes on");
    }
}
