// main ends by an exception nothing catches: the process's status is 1.
public class ThrowsInMain {
    public static void main(String[] args) {
        throw new IllegalStateException("main gives up");
    }
}
