package bench;

// CPU-bound kernels, each timed from inside the program so that start-up does not count.
// Arguments: the number of rounds (the best one is reported) and, optionally, a kernel name.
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

    static final String[] NAMES = {"intLoop", "fieldAccess", "virtualCalls", "interfaceCalls",
                                   "staticCalls", "arrays", "strings", "allocation"};

    static long run(int kernel) {
        switch (kernel) {
        case 0: return intLoop();
        case 1: return fieldAccess();
        case 2: return virtualCalls();
        case 3: return interfaceCalls();
        case 4: return staticCalls();
        case 5: return arrays();
        case 6: return strings();
        default: return allocation();
        }
    }

    public static void main(String[] args) {
        int rounds = args.length > 0 ? args[0].charAt(0) - '0' : 3;
        for (int k = 0; k < NAMES.length; k++) {
            if (args.length > 1 && !args[1].equals(NAMES[k])) {
                continue;
            }
            long best = 0x7FFFFFFFFFFFFFFFL;
            long result = 0;
            for (int r = 0; r < rounds; r++) {
                long t0 = System.currentTimeMillis();
                result = run(k);
                long t = System.currentTimeMillis() - t0;
                if (t < best) {
                    best = t;
                }
            }
            System.out.println("kernel " + NAMES[k] + " " + best + " " + result);
        }
    }
}
