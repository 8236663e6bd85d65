package interp;

// Allocation failures caught many times: a list that fills the heap, dropped at each
// failure, and arrays too large for the heap. Once the garbage is gone the heap is back.
public class OomCaught {
    static class Node {
        Node next;
        int[] payload = new int[8];
    }

    public static void main(String[] args) {
        Runtime rt = Runtime.getRuntime();
        rt.gc();
        long before = rt.freeMemory();
        int failures = 0;
        for (int round = 0; round < 20; round++) {
            Node list = null;
            try {
                for (;;) {
                    Node n = new Node();
                    n.next = list;
                    list = n;
                }
            } catch (OutOfMemoryError e) {
                failures++;
            }
            list = null;
            try {
                int[] huge = new int[1 << 24];
                huge[0] = 1;
            } catch (OutOfMemoryError e) {
                failures++;
            }
        }
        rt.gc();
        long after = rt.freeMemory();
        Object[] again = new Object[100];
        for (int i = 0; i < again.length; i++) {
            again[i] = new Node();
        }
        System.out.println("failures " + failures + " allocated " + again.length);
        System.out.println("free " + before + " " + after);
    }
}
