package interp;

import org.kwis.msp.lcdui.Image;

// Hostile code as the loader's checks let it through: the test rewrites the forge methods
// into iload_0, areturn (an int as a reference of any class) and address into aload_0,
// ireturn, renames the Like* classes of 16, 22 and 24 characters in this class file to
// java/lang/String, java/lang/StringBuffer and org/kwis/msp/lcdui/Image (and LikeThred to
// java/lang/Thread), and makes ConcreteOne and ConcreteTwo name an interface and an abstract
// class. Every case must end in a Java error and leave the VM running.
public class Hostile {
    // Own classes with their fields where the image's classes keep theirs.
    static class AsString {
        char[] value;
        int offset;
        int count;
    }

    static class AsBuffer {
        char[] value;
        int count;
        boolean shared;
    }

    static class AsThread {
        int priority;
        int thQ;
        Runnable toRun;
    }

    static class AsImage {
        int w;
        int h;
        int mask;
        byte[] imgData;
    }

    static AsString asString(int value) {
        return null;
    }

    static AsBuffer asBuffer(int value) {
        return null;
    }

    static AsThread asThread(int value) {
        return null;
    }

    static AsImage asImage(int value) {
        return null;
    }

    static LikeStrng likeString(int value) {
        return null;
    }

    static LikeStrngBuffer likeBuffer(int value) {
        return null;
    }

    static LikeThred likeThread(int value) {
        return null;
    }

    static LikeKwisLcduiImag likeImage(int value) {
        return null;
    }

    static ShapeIfc asShape(int value) {
        return null;
    }

    static int address(Object o) {
        return 0;
    }

    static final String[] CASES = {
        "own putfield on String",
        "own getfield on String",
        "own putfield on StringBuffer",
        "own putfield on Thread",
        "own getfield on Image",
        "own putfield on Image",
        "foreign putfield on String",
        "foreign getfield on StringBuffer",
        "foreign putfield on Thread",
        "foreign putfield on Image",
        "new of an interface",
        "new of an abstract class",
        "an interface that is a class",
        "invokeinterface on a non-implementer",
        "superclass itself",
        "superclass cycle",
        "interface as superclass",
        "Class.forName of a name with a NUL",
    };

    static String outcome(Throwable t) {
        String name = t.getClass().getName();
        return name.substring(name.lastIndexOf('.') + 1);
    }

    static String run(int which) {
        String s = "hostile";
        StringBuffer b = new StringBuffer("buffer");
        switch (which) {
        case 0: asString(address(s)).count = 0x40000000; return "" + s.charAt(0x3FFFFFFF);
        case 1: return "" + asString(address(s)).value.length;
        case 2: asBuffer(address(b)).count = 0x40000000; b.append("more"); break;
        case 3: asThread(address(Thread.currentThread())).thQ = 0x12344; break;
        case 4: return "" + asImage(address(Image.createImage(4, 4))).imgData.length;
        case 5: asImage(address(Image.createImage(4, 4))).w = 0x40000000; break;
        case 6: likeString(address(s)).count = 0x40000000; return "" + s.charAt(0x3FFFFFFF);
        case 7: return "" + likeBuffer(address(b)).count;
        case 8: likeThread(address(Thread.currentThread())).thQ = 0x12344; break;
        case 9: likeImage(address(Image.createImage(4, 4))).w = 0x40000000; break;
        case 10: return "" + new ConcreteOne();
        case 11: return "" + new ConcreteTwo();
        case 12: return "" + new ImplementsCls();
        case 13: return "" + asShape(address(new NotShape())).area();
        case 14: return "" + new SelfSupr();
        case 15: return "" + new CycleA();
        case 16: return "" + new IfaceSuper();
        case 17:
            try {
                return "" + Class.forName("interp.NotShape\u0000junk");
            } catch (ClassNotFoundException e) {
                return "ClassNotFoundException";
            }
        default: break;
        }
        return "no error";
    }

    public static void main(String[] args) {
        for (int i = 0; i < CASES.length; i++) {
            String result;
            try {
                result = run(i);
            } catch (Throwable t) {
                result = outcome(t);
            }
            System.out.println(CASES[i] + " -> " + result);
        }
        System.out.println("still running " + "hostile".length() + " " + new StringBuffer("ab").append('c'));
    }
}
