package interp;

// Code compiled against an open interp.Sealed meets a final one with a private field.
public class Reach {
    static class Sub extends Sealed {
    }

    public static void main(String[] args) {
        Sealed sealed = new Sealed();
        try {
            System.out.println("read " + sealed.secret);
        } catch (Error e) {
            System.out.println("field refused");
        }
        new Sub();
        System.out.println("subclass made");
    }
}
