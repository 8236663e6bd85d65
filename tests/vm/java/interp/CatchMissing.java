package interp;

// A handler whose catch class cannot be loaded catches nothing; the search goes on outwards.
public class CatchMissing {
    public static void main(String[] args) {
        try {
            try {
                throw new IllegalArgumentException();
            } catch (Gone g) {
                System.out.println("caught by the missing class");
            }
        } catch (RuntimeException e) {
            System.out.println("caught outside");
        }
        try {
            System.out.println("no throw");
        } catch (Gone g) {
            System.out.println("unreachable");
        }
        System.out.println("done");
    }
}
