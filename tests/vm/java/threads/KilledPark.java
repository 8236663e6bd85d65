package threads;

// The second program of KillHost: its main thread parks and must never come back.
public class KilledPark {
    static native void park(int n);

    public static void main(String[] args) {
        park(0);
        System.out.println("the killed thread ran");
    }
}
