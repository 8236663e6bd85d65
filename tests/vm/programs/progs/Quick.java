package progs;

// Allocates a little and ends at once.
public class Quick {
    public static void main(String[] args) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < 20; i++) {
            b.append(i);
        }
        b.toString();
    }
}
