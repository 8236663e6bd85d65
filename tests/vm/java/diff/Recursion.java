package diff;

// Recursion deep enough to need many stack chunks, with frames of different sizes, and
// mutual recursion through an interface.
public class Recursion {
    interface Step {
        long step(int n, long acc);
    }

    static class Even implements Step {
        Step odd;

        public long step(int n, long acc) {
            return n == 0 ? acc : odd.step(n - 1, acc * 3 + n);
        }
    }

    static class Odd implements Step {
        Step even;

        public long step(int n, long acc) {
            return n == 0 ? -acc : even.step(n - 1, acc + n * 7);
        }
    }

    static int sum(int n) {
        return n == 0 ? 0 : n + sum(n - 1);
    }

    static long wide(int n, long a, long b, long c, double d) {
        long x = a + b;
        long y = b ^ c;
        long z = x * 31 + y;
        if (n == 0) {
            return z + (long) d;
        }
        return wide(n - 1, z, x, y, d + 0.5) + (n & 1);
    }

    static int ackermann(int m, int n) {
        if (m == 0) {
            return n + 1;
        }
        if (n == 0) {
            return ackermann(m - 1, 1);
        }
        return ackermann(m - 1, ackermann(m, n - 1));
    }

    // Each frame keeps objects in its locals with garbage between them; the deepest frame
    // collects, which moves those objects and the stack chunks, and every frame reads its own
    // objects back on the way up.
    static long held(int n, Object garbage) {
        int[] mine = new int[] {n, n * 3};
        String text = "frame " + n;
        long r;
        if (n == 0) {
            System.gc();
            r = 0;
        } else {
            r = held(n - 1, new int[n % 7 + 1]);
        }
        return r + mine[0] + mine[1] + text.length() + (garbage == null ? 0 : ((int[]) garbage).length);
    }

    public static void main(String[] args) {
        System.out.println("held " + held(1200, null));
        System.out.println("held again " + held(1300, new int[5]));
        System.out.println("sum " + sum(1500));
        System.out.println("sum again " + sum(1500));
        System.out.println("wide " + wide(800, 1, 2, 3, 0.25));
        Even even = new Even();
        Odd odd = new Odd();
        even.odd = odd;
        odd.even = even;
        System.out.println("mutual " + even.step(1200, 1));
        System.out.println("ackermann " + ackermann(2, 300) + " " + ackermann(3, 5));
    }
}
