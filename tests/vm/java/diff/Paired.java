package diff;

// Loads that run together with the instruction after them: field reads on this, locals and
// other objects, counted-loop tests against locals and constants, array loads indexed by a
// local. Each also with its second instruction reached by a branch of its own, with a
// receiver or array that fails, and with operands at the edges.
public class Paired {
    static class Cell {
        int value;
        long wide;
        Cell next;

        Cell(int value) {
            this.value = value;
            this.wide = (long) value << 33;
        }

        int sum() {
            return value + (next == null ? 0 : next.value);
        }
    }

    static class SubCell extends Cell {
        int extra;

        SubCell(int value) {
            super(value);
            extra = -value;
        }
    }

    static void fields() {
        Cell a = new Cell(3);
        Cell b = new SubCell(-7);
        a.next = b;
        Cell n = null;
        System.out.println("sum " + a.sum() + " " + b.sum());
        // The same site sees two classes, then null.
        Cell[] cells = {a, b, a, b, null};
        for (int i = 0; i < cells.length; i++) {
            Cell c = cells[i];
            try {
                System.out.println("value " + c.value + " wide " + (c.wide >> 33));
            } catch (NullPointerException e) {
                System.out.println("null cell " + i);
            }
        }
        // getfield reached from two loads: the pair's second instruction as a branch target.
        for (int k = 0; k < 3; k++) {
            int v = (k == 1 ? a : b).value;
            System.out.println("picked " + v);
        }
        try {
            System.out.println(n.value);
        } catch (NullPointerException e) {
            System.out.println("null local");
        }
    }

    static void compares(int lo, int hi) {
        int count = 0;
        for (int i = lo; i < hi; i++) {
            count++;
        }
        int small = 0;
        for (int i = -300; i < 100; i++) {
            small++;
        }
        int big = 0;
        for (int i = 32000; i < 40000; i += 7) {
            big++;
        }
        int huge = 0;
        for (int i = 0; i < 1000000; i += 99999) {
            huge++;
        }
        System.out.println("loops " + count + " " + small + " " + big + " " + huge);
        int[] edges = {Integer.MIN_VALUE, -129, -128, -1, 0, 1, 127, 128, 32767, 32768,
                       Integer.MAX_VALUE};
        StringBuffer s = new StringBuffer();
        for (int e = 0; e < edges.length; e++) {
            int x = edges[e];
            s.append(x < -128 ? 'a' : 'b');
            s.append(x < 127 ? 'c' : 'd');
            s.append(x < 32767 ? 'e' : 'f');
            s.append(x < 1000000 ? 'g' : 'h');
            s.append(x < lo ? 'i' : 'j');
            s.append(x < hi ? 'k' : 'l');
            // The compare reached with its right operand from either arm.
            s.append(x < (lo < hi ? hi : lo) ? 'm' : 'n');
            s.append(' ');
        }
        System.out.println(s.toString());
    }

    static void arrays(int i4, int i5) {
        int[] ints = {5, -6, 7, Integer.MIN_VALUE};
        byte[] bytes = {1, -1, 127, -128};
        boolean[] flags = {true, false, true, false};
        String[] names = {"zero", null, "two", "three"};
        int[] none = null;
        int[] indexes = {0, 3, -1, 4, Integer.MIN_VALUE};
        for (int k = 0; k < indexes.length; k++) {
            int i = indexes[k];
            try {
                System.out.println("int " + ints[i]);
                System.out.println("byte " + bytes[i]);
                System.out.println("flag " + flags[i]);
                System.out.println("name " + names[i]);
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("out of bounds at " + i);
            }
        }
        try {
            System.out.println(none[i4]);
        } catch (NullPointerException e) {
            System.out.println("null array");
        }
        long total = 0;
        for (int i = 0; i < ints.length; i++) {
            total += ints[i] + bytes[i] + (flags[i] ? 1 : 0);
        }
        System.out.println("total " + total + " " + ints[i5] + " " + bytes[i4]);
    }

    public static void main(String[] args) {
        fields();
        compares(-5, 17);
        compares(9, 2);
        arrays(1, 2);
    }
}
