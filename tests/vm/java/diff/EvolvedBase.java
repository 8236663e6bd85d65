package diff;

// The version Evolved is compiled against; java_alt holds the one it runs with.
public class EvolvedBase {
    void m() {
        System.out.println("old m");
    }
}
