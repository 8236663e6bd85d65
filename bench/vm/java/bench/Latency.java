package bench;

// How late Thread.sleep(100) wakes, and how soon a wake posted by a host thread runs the
// woken thread when every thread is blocked.
public class Latency {
    static native long nanos();

    static native void park();

    public static void main(String[] args) throws Exception {
        int sleeps = Integer.parseInt(args[0]);
        int wakes = Integer.parseInt(args[1]);
        for (int i = 0; i < sleeps; i++) {
            long t0 = nanos();
            Thread.sleep(100);
            System.out.println("sleep " + (nanos() - t0));
        }
        for (int i = 0; i < wakes; i++) {
            park();
            System.out.println("woken " + nanos());
        }
    }
}
