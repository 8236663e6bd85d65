package interp;

// Ten thousand frames, each holding its own object in a local: that many objects reachable
// straight from a thread's stack when the deepest frame collects.
public class ManyFrames {
    static int down(int n) {
        int[] mine = new int[] {n, -n};
        if (n == 0) {
            System.gc();
            return 0;
        }
        int below = down(n - 1);
        return below + (mine[0] == n && mine[1] == -n ? 1 : 0);
    }

    public static void main(String[] args) {
        System.out.println("intact " + down(10000));
    }
}
