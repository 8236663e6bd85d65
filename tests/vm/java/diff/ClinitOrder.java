package diff;

// Static initialisation: superclasses first, constants without initialisation, initialisers
// that use their own class or a subclass while it is being initialised, and failures.
public class ClinitOrder {
    static StringBuffer log = new StringBuffer();

    static int mark(String who) {
        log.append(who).append(' ');
        return log.length();
    }

    static class A {
        static int a = mark("A");
    }

    static class B extends A {
        static int b = mark("B");
    }

    static class C extends B {
        static final int K = 5;
        static int c = mark("C");

        static int get() {
            return c;
        }
    }

    static class D {
        static {
            mark("D");
        }

        static void run() {
            mark("D.run");
        }
    }

    static class H {
        static int h = mark("H") + G.g;
    }

    static class G extends H {
        static int g = mark("G");
    }

    static class Base {
        static Base instance = new Derived();
        static int base = mark("Base");
    }

    static class Derived extends Base {
        static int derived = mark("Derived");

        Derived() {
            mark("Derived()");
        }
    }

    static class Self {
        static Self one = new Self();
        static int count = mark("Self");

        Self() {
            mark("Self()");
        }
    }

    static class MyError extends Error {
    }

    static class FailsRuntime {
        static int x = fail(false);
    }

    static class FailsError {
        static int x = fail(true);
    }

    static int fail(boolean error) {
        mark("fail");
        if (error) {
            throw new MyError();
        }
        throw new IllegalArgumentException();
    }

    interface Constants {
        int X = mark("Constants");
    }

    static class UsesConstants implements Constants {
        static int y = mark("UsesConstants");
    }

    public static void main(String[] args) {
        System.out.println("K " + C.K + " log [" + log + "]");
        System.out.println("c " + C.get() + " log [" + log + "]");
        System.out.println("b " + B.b + " log [" + log + "]");
        D.run();
        new D();
        System.out.println("D log [" + log + "]");
        System.out.println("g " + G.g + " h " + H.h + " log [" + log + "]");
        System.out.println("base " + (Base.instance != null) + " " + Derived.derived + " log ["
                           + log + "]");
        System.out.println("self " + (Self.one != null) + " " + Self.count + " log [" + log + "]");
        System.out.println("uses " + UsesConstants.y + " log [" + log + "]");
        System.out.println("constant " + Constants.X + " log [" + log + "]");
        try {
            System.out.println("runtime " + FailsRuntime.x);
        } catch (Error e) {
            System.out.println("runtime failure is an Error");
        }
        try {
            System.out.println("error " + FailsError.x);
        } catch (MyError e) {
            System.out.println("error failure keeps its class " + e.getClass().getName());
        }
        System.out.println("log [" + log + "]");
    }
}
