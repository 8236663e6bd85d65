package threads;

// The system program, going on while a second program exits.
public class ExitHost {
    public static void main(String[] args) throws Exception {
        System.out.println("host starts");
        Thread.sleep(300);
        System.out.println("host goes on");
    }
}
