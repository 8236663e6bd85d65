package diff;

// A class compiled against an older EvolvedBase, whose m() has since become abstract.
public class Evolved extends EvolvedBase {
    public static void main(String[] args) {
        EvolvedBase b = new Evolved();
        System.out.println("made");
        try {
            b.m();
            System.out.println("called");
        } catch (Error e) {
            System.out.println("abstract method: Error");
        }
    }
}
