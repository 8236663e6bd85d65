package interp;

// Main spins in a loop that calls nothing until the host stops the VM.
public class TightLoop {
    public static void main(String[] args) {
        System.out.println("spinning");
        int i = 0;
        for (;;) {
            i += 3;
        }
    }
}
