package interp;

// The test overwrites run's first instruction with an invalid opcode.
public class Bad {
    static void run() {
        System.out.println("not reached");
    }

    public static void main(String[] args) {
        System.out.println("before");
        run();
        System.out.println("after");
    }
}
