// printStackTrace of a caught exception prints its class, its message and where it was made.
public class TraceCaught {
    static void fail(int depth) {
        throw new IllegalStateException("state " + depth);
    }

    public static void main(String[] args) {
        try {
            fail(7);
        } catch (IllegalStateException e) {
            e.printStackTrace();
        }
        System.out.println("after the trace");
    }
}
