package interp;

// Recursion without end runs out of stack chunks: OutOfMemoryError at the call, caught at
// the top, and the thread goes on. The chunks stay with the thread for its next descent, so
// everything printed afterwards is printed without allocating.
public class DeepRecursion {
    static int depth;

    static void down() {
        depth++;
        down();
    }

    public static void main(String[] args) {
        System.out.println("start");
        try {
            down();
        } catch (OutOfMemoryError e) {
            System.out.println("out of memory");
        }
        if (depth > 500) {
            System.out.println("deep enough");
        }
        depth = 0;
        try {
            down();
        } catch (OutOfMemoryError e) {
            System.out.println("out of memory again");
        }
    }
}
