package dl;

// The same constants as its namesake in first/, so that its records come where that one's
// were; here `held` is live at the handler.
public class Handlers {
    static void fail() {
        throw new RuntimeException();
    }

    public static void main(String[] args) {
        String held = "held";
        try {
            fail();
        } catch (RuntimeException e) {
            System.out.println("caught");
        }
        System.out.println(held != null ? "held kept" : "held lost");
    }
}
