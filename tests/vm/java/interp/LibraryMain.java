package interp;

public class LibraryMain {
    public static void main(String[] args) {
        System.out.println("library " + (args.length > 0 ? args[0] : "without arguments"));
    }
}
