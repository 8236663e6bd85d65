package threads;

// Two threads park in a native until host threads post their wakes.
public class TwoWakes {
    static native void park(int n);

    static boolean[] woke = new boolean[2];

    public static void main(String[] args) throws Exception {
        for (int i = 0; i < 2; i++) {
            final int n = i;
            new Thread() {
                public void run() {
                    park(n);
                    woke[n] = true;
                    System.out.println("woke " + n);
                }
            }.start();
        }
        for (int i = 0; i < 500 && !(woke[0] && woke[1]); i++) {
            Thread.sleep(10);
        }
        System.out.println("both " + (woke[0] && woke[1]));
        System.exit(0);
    }
}
