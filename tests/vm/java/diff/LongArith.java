package diff;

// long arithmetic at its edges, and the mixing of int and long.
public class LongArith {
    static long[] values = {0L, 1L, -1L, 2L, -3L, 63L, 64L, 65L, 0x7FFFFFFFL, 0x80000000L,
                            -0x80000000L, 0xFFFFFFFFL, 0x100000000L, 0x7FFFFFFFFFFFFFFFL,
                            0x8000000000000000L, 1234567890123456789L, -987654321987654321L};

    static void line(String what, long v) {
        System.out.println(what + " " + v);
    }

    public static void main(String[] args) {
        for (int i = 0; i < values.length; i++) {
            long a = values[i];
            line("neg " + a, -a);
            line("l2i " + a, (int) a);
            line("l2i>>>16 " + a, (int) (a >>> 16));
            for (int j = 0; j < values.length; j++) {
                long b = values[j];
                String p = a + "," + b;
                line("add " + p, a + b);
                line("sub " + p, a - b);
                line("mul " + p, a * b);
                line("shl " + p, a << b);
                line("shr " + p, a >> b);
                line("ushr " + p, a >>> b);
                line("shl(int) " + p, a << (int) b);
                line("and " + p, a & b);
                line("or " + p, a | b);
                line("xor " + p, a ^ b);
                System.out.println("cmp " + p + " " + (a < b) + (a == b) + (a > b));
                try {
                    line("div " + p, a / b);
                    line("rem " + p, a % b);
                } catch (ArithmeticException e) {
                    System.out.println("div by zero " + p);
                }
            }
        }
        long f = 1;
        for (int i = 1; i <= 25; i++) {
            f *= i;
            line("fact " + i, f);
        }
        int n = -5;
        long widened = n;
        line("i2l", widened);
        line("mix", n * 1000000000L);
        line("min/-1", 0x8000000000000000L / -1);
        line("min%-1", 0x8000000000000000L % -1);
    }
}
