package diff;

// int arithmetic at its edges: overflow, division, remainders, shifts, narrowing.
public class IntArith {
    static int[] values = {0, 1, -1, 2, -2, 7, -7, 31, 32, 33, 127, 128, -128, -129, 255, 65535,
                           65536, 0x7FFFFFFF, 0x80000000, 0x7FFFFFFE, 0x80000001, 123456789,
                           -987654321};

    static void line(String what, int v) {
        System.out.println(what + " " + v);
    }

    public static void main(String[] args) {
        for (int i = 0; i < values.length; i++) {
            int a = values[i];
            line("neg " + a, -a);
            line("i2b " + a, (byte) a);
            line("i2c " + a, (char) a);
            line("i2s " + a, (short) a);
            line("i2l>>32 " + a, (int) (((long) a) >> 32));
            for (int j = 0; j < values.length; j++) {
                int b = values[j];
                String p = a + "," + b;
                line("add " + p, a + b);
                line("sub " + p, a - b);
                line("mul " + p, a * b);
                line("shl " + p, a << b);
                line("shr " + p, a >> b);
                line("ushr " + p, a >>> b);
                line("and " + p, a & b);
                line("or " + p, a | b);
                line("xor " + p, a ^ b);
                line("cmp " + p, a < b ? -1 : a == b ? 0 : 1);
                try {
                    line("div " + p, a / b);
                    line("rem " + p, a % b);
                } catch (ArithmeticException e) {
                    System.out.println("div by zero " + p);
                }
            }
        }
        int x = 5;
        x += 100;
        x -= 200;
        x++;
        x--;
        line("iinc", x);
        int big = 1000;
        for (int i = 0; i < 40; i++) {
            big *= 3;
        }
        line("overflow", big);
        line("min/-1", Integer_MIN() / -1);
        line("min%-1", Integer_MIN() % -1);
    }

    static int Integer_MIN() {
        return 0x80000000;
    }
}
