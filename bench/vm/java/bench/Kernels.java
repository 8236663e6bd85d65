package bench;

// CPU-bound kernels, each timed from inside the program with bench.Clock so that start-up
// does not count.
//   Kernels NAME time MS   runs the kernel once untimed, then repeats it for at least MS ms
//   Kernels NAME count N   runs it N times
// and prints "kernel NAME RUNS NANOSECONDS RESULT".
public class Kernels {
    interface Shape {
        int area();
    }

    static class Rect implements Shape {
        int w;
        int h;

        Rect(int w, int h) {
            this.w = w;
            this.h = h;
        }

        public int area() {
            return w * h;
        }

        int perimeter() {
            return 2 * (w + h);
        }
    }

    static class Square extends Rect {
        Square(int s) {
            super(s, s);
        }

        int perimeter() {
            return 4 * w;
        }
    }

    static class Tri implements Shape {
        int b;
        int h;

        Tri(int b, int h) {
            this.b = b;
            this.h = h;
        }

        public int area() {
            return b * h / 2;
        }
    }

    static class Node {
        int value;
        Node next;

        Node(int value, Node next) {
            this.value = value;
            this.next = next;
        }
    }

    static class Counter {
        int count;
        long total;
        int last;
    }

    static long intLoop() {
        int sum = 0;
        for (int i = 0; i < 3000; i++) {
            for (int j = 0; j < 3000; j++) {
                sum += (i * j) ^ (j >> 3);
                sum -= i & j;
            }
        }
        return sum;
    }

    static long fieldAccess() {
        Counter c = new Counter();
        for (int i = 0; i < 4000000; i++) {
            c.count++;
            c.total += c.count;
            c.last = c.count ^ i;
        }
        return c.total + c.last;
    }

    static long virtualCalls() {
        Rect[] rects = {new Rect(2, 3), new Square(4), new Rect(5, 1), new Square(2)};
        long sum = 0;
        for (int i = 0; i < 2000000; i++) {
            sum += rects[i & 3].perimeter();
        }
        return sum;
    }

    static long interfaceCalls() {
        Shape[] shapes = {new Rect(2, 3), new Tri(4, 6), new Square(3), new Tri(2, 2)};
        long sum = 0;
        for (int i = 0; i < 2000000; i++) {
            sum += shapes[i & 3].area();
        }
        return sum;
    }

    static int fib(int n) {
        return n < 2 ? n : fib(n - 1) + fib(n - 2);
    }

    static long staticCalls() {
        return fib(27);
    }

    static long arrays() {
        int n = 200000;
        boolean[] composite = new boolean[n];
        int count = 0;
        for (int round = 0; round < 5; round++) {
            for (int i = 0; i < n; i++) {
                composite[i] = false;
            }
            count = 0;
            for (int i = 2; i < n; i++) {
                if (!composite[i]) {
                    count++;
                    for (int j = i + i; j < n; j += i) {
                        composite[j] = true;
                    }
                }
            }
        }
        int[] a = new int[1000];
        long sum = 0;
        for (int round = 0; round < 1000; round++) {
            for (int i = 0; i < a.length; i++) {
                a[i] = a[i] + i * round;
            }
            sum += a[round];
        }
        return count + sum;
    }

    static long strings() {
        long total = 0;
        for (int round = 0; round < 20000; round++) {
            StringBuffer b = new StringBuffer();
            for (int i = 0; i < 10; i++) {
                b.append('k').append(i).append("-");
            }
            String s = b.toString();
            total += s.length() + s.charAt(round % s.length());
        }
        return total;
    }

    static long allocation() {
        long sum = 0;
        for (int round = 0; round < 200; round++) {
            Node list = null;
            for (int i = 0; i < 5000; i++) {
                list = new Node(i, list);
            }
            for (Node n = list; n != null; n = n.next) {
                sum += n.value;
            }
        }
        return sum;
    }

    static class Particle {
        int x;
        int y;
        int vx;
        int vy;
        int hits;

        Particle(int x, int y, int vx, int vy) {
            this.x = x;
            this.y = y;
            this.vx = vx;
            this.vy = vy;
        }

        void step(int limit) {
            x += vx;
            y += vy;
            if (x < 0 || x > limit) {
                vx = -vx;
                hits++;
            }
            if (y < 0 || y > limit) {
                vy = -vy;
                hits++;
            }
        }
    }

    // Plain bytecode: no natives, no allocation inside the timed loops.
    static long matrixMultiply() {
        int n = 64;
        int[][] a = new int[n][n];
        int[][] b = new int[n][n];
        int[][] c = new int[n][n];
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < n; j++) {
                a[i][j] = i + j;
                b[i][j] = i - j;
            }
        }
        for (int round = 0; round < 4; round++) {
            for (int i = 0; i < n; i++) {
                int[] ai = a[i];
                int[] ci = c[i];
                for (int j = 0; j < n; j++) {
                    int sum = 0;
                    for (int k = 0; k < n; k++) {
                        sum += ai[k] * b[k][j];
                    }
                    ci[j] = sum + round;
                }
            }
        }
        long total = 0;
        for (int i = 0; i < n; i++) {
            for (int j = 0; j < n; j++) {
                total += c[i][j];
            }
        }
        return total;
    }

    static long sieve() {
        int n = 300000;
        boolean[] composite = new boolean[n + 1];
        int count = 0;
        for (int i = 2; i <= n; i++) {
            if (!composite[i]) {
                count++;
                for (int j = i + i; j <= n; j += i) {
                    composite[j] = true;
                }
            }
        }
        return count;
    }

    static long sort() {
        int n = 30000;
        int[] a = new int[n];
        int seed = 12345;
        for (int i = 0; i < n; i++) {
            seed = seed * 1103515245 + 12345;
            a[i] = (seed >>> 8) & 0xFFFFF;
        }
        // Shell sort with Knuth's gaps, then a check that the array is in order.
        int gap = 1;
        while (gap < n / 3) {
            gap = gap * 3 + 1;
        }
        for (; gap > 0; gap /= 3) {
            for (int i = gap; i < n; i++) {
                int v = a[i];
                int j = i;
                while (j >= gap && a[j - gap] > v) {
                    a[j] = a[j - gap];
                    j -= gap;
                }
                a[j] = v;
            }
        }
        long check = 0;
        for (int i = 1; i < n; i++) {
            if (a[i - 1] > a[i]) {
                return -1;
            }
            check += a[i] ^ i;
        }
        return check;
    }

    static long longArithmetic() {
        long x = 0x123456789ABCDEFL;
        long sum = 0;
        for (int i = 0; i < 400000; i++) {
            x = x * 6364136223846793005L + 1442695040888963407L;
            long y = (x >>> 17) ^ (x << 5);
            sum += y / 7 + (y % 1000);
            sum ^= sum >> 3;
        }
        return sum;
    }

    static long objectFields() {
        Particle[] ps = new Particle[16];
        for (int i = 0; i < ps.length; i++) {
            ps[i] = new Particle(i * 7, i * 13, (i % 5) - 2, (i % 7) - 3);
        }
        long total = 0;
        for (int round = 0; round < 40000; round++) {
            for (int i = 0; i < ps.length; i++) {
                ps[i].step(1000);
            }
        }
        for (int i = 0; i < ps.length; i++) {
            Particle p = ps[i];
            total += p.x + p.y * 3 + p.hits * 7;
        }
        return total;
    }

    static final String[] NAMES = {"intLoop", "fieldAccess", "virtualCalls", "interfaceCalls",
                                   "staticCalls", "arrays", "strings", "allocation",
                                   "matrixMultiply", "sieve", "sort", "longArithmetic",
                                   "objectFields"};

    static long run(int kernel) {
        switch (kernel) {
        case 0: return intLoop();
        case 1: return fieldAccess();
        case 2: return virtualCalls();
        case 3: return interfaceCalls();
        case 4: return staticCalls();
        case 5: return arrays();
        case 6: return strings();
        case 7: return allocation();
        case 8: return matrixMultiply();
        case 9: return sieve();
        case 10: return sort();
        case 11: return longArithmetic();
        default: return objectFields();
        }
    }

    public static void main(String[] args) {
        if (args.length < 3) {
            for (int k = 0; k < NAMES.length; k++) {
                System.out.println("name " + NAMES[k]);
            }
            return;
        }
        int kernel = -1;
        for (int k = 0; k < NAMES.length; k++) {
            if (NAMES[k].equals(args[0])) {
                kernel = k;
            }
        }
        if (kernel < 0) {
            System.out.println("no kernel " + args[0]);
            return;
        }
        long amount = Long.parseLong(args[2]);
        boolean timed = args[1].equals("time");
        long result = 0;
        if (timed) {
            result = run(kernel); // first run: quickening, class initialisation
        }
        long runs = 0;
        long t0 = Clock.nanos();
        long elapsed = 0;
        while (timed ? elapsed < amount * 1000000L : runs < amount) {
            result = run(kernel);
            runs++;
            elapsed = Clock.nanos() - t0;
        }
        System.out.println("kernel " + NAMES[kernel] + " " + runs + " " + elapsed + " " + result);
    }
}
