package dl;

// Run before its namesake in second/, from another class path: its handler's `held` is dead.
public class Handlers {
    static void fail() {
        throw new RuntimeException();
    }

    public static void main(String[] args) {
        String held = "held";
        System.out.println(held != null ? "held kept" : "held lost");
        try {
            fail();
        } catch (RuntimeException e) {
            System.out.println("caught");
        }
    }
}
