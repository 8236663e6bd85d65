package interp;

// Throws for the console traces: caught, from a native, and uncaught in a second thread.
public class Traces {
    static void thrower(int i, long l) {
        Object o = null;
        o.hashCode();
    }

    static int negative(int i) {
        throw new IllegalArgumentException();
    }

    static class Boom extends RuntimeException {
    }

    public static void main(String[] args) throws Exception {
        try {
            thrower(5, 7L);
        } catch (NullPointerException e) {
            System.out.println("caught");
        }
        try {
            negative(-3);
        } catch (RuntimeException e) {
            System.out.println("caught negative");
        }
        try {
            "abc".charAt(5);
        } catch (StringIndexOutOfBoundsException e) {
            System.out.println("caught from a native");
        }
        int[] ia = null;
        float[] fa = null;
        Throwable a = null;
        Throwable b = null;
        Throwable c = null;
        Throwable d = null;
        try {
            ia[0] = 1;
        } catch (NullPointerException e) {
            a = e;
        }
        try {
            ia[1] = 2;
        } catch (NullPointerException e) {
            b = e;
        }
        try {
            fa[0] = 1;
        } catch (NullPointerException e) {
            c = e;
        }
        try {
            fa[0] = 2;
        } catch (NullPointerException e) {
            d = e;
        }
        System.out.println("iastore same " + (a == b) + ", fastore same " + (c == d));
        Thread t = new Thread() {
            public void run() {
                throw new Boom();
            }
        };
        t.start();
        t.join();
        System.out.println("main goes on");
    }
}
