package interp;

// References made from ints, as code that loads without type checks can make them. The test
// rewrites the forge methods to answer their int argument as a reference and address to
// answer its reference argument as an int; every use of such a value must fail safely.
public class Forge {
    static class Holder {
        int a = 1;
        int b = 2;
        long c = 3;

        int sum() {
            return a + b;
        }
    }

    // The first own method of each class takes the same vtable entry as Holder.sum.
    static class Other {
        int other(int x, int y) {
            return x + y;
        }
    }

    static class Same {
        int same() {
            return 42;
        }
    }

    static Object[] slots = new Object[1];

    static Object forge(int value) {
        return null;
    }

    static int[] forgeInts(int value) {
        return null;
    }

    static long[] forgeLongs(int value) {
        return null;
    }

    static Object[] forgeObjects(int value) {
        return null;
    }

    static Holder forgeHolder(int value) {
        return null;
    }

    static String forgeString(int value) {
        return null;
    }

    static RuntimeException forgeThrowable(int value) {
        return null;
    }

    static int address(Object o) {
        return 0;
    }

    // The handle of the running thread's first stack chunk (a test native).
    static native int stackChunk();

    static final String[] CASES = {
        "number as int[]",
        "null as int[]",
        "misaligned handle",
        "byte[] as int[]",
        "int[] as long[]",
        "int[] as Object[]",
        "Object[] as int[]",
        "instance length",
        "array as instance",
        "smaller instance",
        "vtable too short",
        "other arguments",
        "same arguments",
        "number thrown",
        "instance thrown",
        "number locked",
        "number cast",
        "number stored",
        "number called",
        "int[] as String receiver",
        "int[] as String argument",
        "number to a native",
        "stack chunk written",
        "stack chunk read",
        "stack chunk as instance",
        "free handle",
        "genuine round trip",
    };

    static String outcome(Throwable t) {
        String name = t.getClass().getName();
        return name.substring(name.lastIndexOf('.') + 1);
    }

    static String run(int which) {
        switch (which) {
        case 0: forgeInts(0x12344)[0] = 1; break;
        case 1: forgeInts(0)[0] = 1; break;
        case 2: forgeInts(address(new int[2]) + 4)[0] = 1; break;
        case 3: forgeInts(address(new byte[3]))[0] = 5; break;
        case 4: return "" + forgeLongs(address(new int[2]))[0];
        case 5: return "" + forgeObjects(address(new int[2]))[0];
        case 6: forgeInts(address(new Object[2]))[1] = 0x12344; break;
        case 7: return "" + forgeInts(address(new Holder())).length;
        case 8: return "" + forgeHolder(address(new int[4])).a;
        case 9: forgeHolder(address(new Object())).c = 5; break;
        case 10: return "" + forgeHolder(address(new Object())).sum();
        case 11: return "" + forgeHolder(address(new Other())).sum();
        case 12: return "" + forgeHolder(address(new Same())).sum();
        case 13: throw forgeThrowable(0x12344);
        case 14: throw forgeThrowable(address(new Holder()));
        case 15: synchronized (forge(0x12344)) { return "locked"; }
        case 16: return (String) forge(0x12344);
        case 17: slots[0] = forge(0x12344); break;
        case 18: return "" + forgeString(0x12344).length();
        case 19: return "" + forgeString(address(new int[3])).length();
        case 20: return "abc".concat(forgeString(address(new int[2])));
        case 21: System.arraycopy(forge(0x12344), 0, new int[1], 0, 1); break;
        case 22: forgeInts(stackChunk())[0] = 0; break;
        case 23: return "" + forgeInts(stackChunk()).length;
        case 24: forgeHolder(stackChunk()).a = 0; break;
        case 25: return "" + forgeInts(address(new Object()) + 8).length;
        case 26: {
            int[] ints = {7, 8, 9};
            return "" + (forgeInts(address(ints))[1] + forgeHolder(address(new Holder())).sum());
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
        // Every handle around the running program's objects as an int[] and as an instance.
        int around = address(new Object());
        int refused = 0;
        for (int i = -256; i < 256; i++) {
            try {
                int[] ints = forgeInts(around + i * 4);
                ints[0] = ints[0];
            } catch (Throwable t) {
                refused++;
            }
            try {
                Holder h = forgeHolder(around + i * 4);
                h.a = h.a;
            } catch (Throwable t) {
                refused++;
            }
        }
        System.out.println("scan -> " + (refused > 0));
    }
}
