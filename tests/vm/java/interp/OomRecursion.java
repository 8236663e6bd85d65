package interp;

// Recursion without end until OutOfMemoryError, caught: once the frames are gone a collection
// gives the heap back, and allocations of a normal size succeed again.
public class OomRecursion {
    static int depth;

    static void down() {
        depth++;
        down();
    }

    public static void main(String[] args) {
        Runtime rt = Runtime.getRuntime();
        rt.gc();
        long before = rt.freeMemory();
        for (int round = 0; round < 3; round++) {
            depth = 0;
            try {
                down();
            } catch (OutOfMemoryError e) {
            }
        }
        rt.gc();
        long after = rt.freeMemory();
        int[][] blocks = new int[64][];
        for (int i = 0; i < blocks.length; i++) {
            blocks[i] = new int[256];
        }
        System.out.println("deep " + (depth > 1000) + " allocated " + blocks.length);
        System.out.println("free " + before + " " + after);
    }
}
