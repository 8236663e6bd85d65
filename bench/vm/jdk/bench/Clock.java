package bench;

// The JDK's side of bench.Clock: found before the VM's one on the class path.
public class Clock {
    static long nanos() {
        return System.nanoTime();
    }
}
