package interp;

// An ordered record of what the threads of a test did, printed at the end.
public class Log {
    static StringBuffer text = new StringBuffer();

    static synchronized void add(String what) {
        text.append(what).append(", ");
    }

    static void print() {
        System.out.println(text.toString());
    }
}
