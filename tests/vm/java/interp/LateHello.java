package interp;

// Lets the library programs' threads run before it prints.
public class LateHello {
    public static void main(String[] args) throws Exception {
        Thread.sleep(50);
        System.out.println("first program runs");
    }
}
