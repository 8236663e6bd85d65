package bench;

// The monotonic clock the kernels are timed with. On this VM the benchmark binds the native
// to the host's steady clock; on the JDK a class of the same name from jdk/ is found first
// and reads System.nanoTime.
public class Clock {
    static native long nanos();
}
