package diff;

// The class of an array made by each newarray type code, and long statics between int
// statics: a long is written and read whole, its neighbours keep their values.
public class ArrayClasses {
    static int before = 0x11111111;
    static long wide;
    static int between = 0x22222222;
    static double real;
    static int after = 0x33333333;
    static final long BIG = 0x7FFFFFFFFFFFFFFFL;

    static void show(Object array, Object other) {
        Class c = array.getClass();
        System.out.println(c.getName() + " array " + c.isArray() + " same " + (c == other.getClass())
                           + " Object " + (c.getName().equals(new Object().getClass().getName())));
    }

    public static void main(String[] args) {
        show(new boolean[1], new boolean[7]);
        show(new char[1], new char[0]);
        show(new float[1], new float[3]);
        show(new double[1], new double[2]);
        show(new byte[1], new byte[9]);
        show(new short[1], new short[4]);
        show(new int[1], new int[5]);
        show(new long[1], new long[6]);
        System.out.println("int[] is not long[] " + (new int[1].getClass() != new long[1].getClass()));
        Object ints = new int[2];
        System.out.println("instanceof " + (ints instanceof int[]) + " " + (ints instanceof Object[]));

        System.out.println("BIG " + BIG + " " + Long.toHexString(BIG));
        long[] values = {0x0123456789ABCDEFL, -1L, 0x8000000000000000L, 0xFFFFFFFF00000000L,
                         0x00000000FFFFFFFFL, 0L};
        for (int i = 0; i < values.length; i++) {
            wide = values[i];
            real = -wide;
            System.out.println(Long.toHexString(wide) + " " + (wide == values[i]) + " "
                               + Long.toHexString(Double.doubleToLongBits(real)) + " "
                               + Integer.toHexString(before) + " " + Integer.toHexString(between)
                               + " " + Integer.toHexString(after));
        }
        wide += 0x100000000L;
        wide++;
        System.out.println("carry " + Long.toHexString(wide));
    }
}
