package java.lang;

public class Throwable {
    // The virtual machine makes exceptions without a constructor; this field stays first.
    private String detailMessage;
    // Where the throwable was made: a method and a code offset per frame, innermost first;
    // null for the exceptions the virtual machine makes itself.
    private int[] trace;

    public Throwable() {
        trace = trace0();
    }

    public Throwable(String message) {
        detailMessage = message;
        trace = trace0();
    }

    public String getMessage() {
        return detailMessage;
    }

    public String toString() {
        String name = getClass().getName();
        if (detailMessage == null) {
            return name;
        }
        return name.concat(": ").concat(detailMessage);
    }

    // The throwable and, where it is known, the frames it was made in, on the console.
    public void printStackTrace() {
        System.out.println(toString());
        if (trace != null) {
            printTrace0(trace);
        }
    }

    private native int[] trace0();

    private static native void printTrace0(int[] trace);
}
