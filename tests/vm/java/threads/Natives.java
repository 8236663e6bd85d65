package threads;

// The java.lang natives' own answers, where the handset's differ from the JDK's.
public class Natives {
    static String ex(Throwable t) {
        return t.getClass().getName();
    }

    public static void main(String[] args) throws Exception {
        System.out.println("indexOf " + "abc".indexOf("", 3) + " " + "abc".indexOf("", 1) + " "
                           + "".indexOf("", 0) + " " + "abc".indexOf("", 7));
        try {
            "hello".getChars(0, 5, new char[3], 0);
        } catch (RuntimeException e) {
            System.out.println("getChars " + ex(e));
        }
        StringBuffer b = new StringBuffer();
        b.ensureCapacity(20);
        StringBuffer c = new StringBuffer();
        c.ensureCapacity(40);
        System.out.println("expand " + b.capacity() + " " + c.capacity());
        int[] ints = {1, 2, 3, 4, 5, 6};
        System.arraycopy(ints, 0, ints, 2, 4);
        System.out.println("overlap " + ints[0] + ints[1] + ints[2] + ints[3] + ints[4] + ints[5]);
        Object[] mixed = {"s", new Integer(1)};
        String[] strings = new String[2];
        try {
            System.arraycopy(mixed, 0, strings, 0, 2);
        } catch (ArrayStoreException e) {
            System.out.println("store " + strings[0] + " " + strings[1]);
        }
        int[][] matrix = {{1}, {2, 3}};
        Object[] rows = new Object[2];
        System.arraycopy(matrix, 0, rows, 0, 2);
        System.out.println("rows " + ((int[]) rows[1]).length);
        int[][] back = new int[2][];
        System.arraycopy(rows, 0, back, 0, 2);
        System.out.println("back " + back[0][0]);
        try {
            System.arraycopy(ints, 0, rows, 0, 1);
        } catch (ArrayStoreException e) {
            System.out.println("int to Object " + ex(e));
        }
        System.out.println("[" + Double.toString(1234567.0) + "]");
        System.out.println("[" + Double.toString(12345678.0) + "]");
        System.out.println("[" + Double.toString(0.0005) + "]");
        System.out.println("[" + Float.toString(1.5f) + "] [" + String.valueOf(-0.25) + "]");
        System.out.println("parse " + Double.parseDouble("  12.5f  ") + " "
                           + Float.parseFloat("2.5"));
        String[] bad = {"0x10", "1-2", "--1", "\u0661", "", null};
        for (int i = 0; i < bad.length; i++) {
            try {
                Double.parseDouble(bad[i]);
                System.out.println("parsed " + bad[i]);
            } catch (RuntimeException e) {
                System.out.println("refused " + ex(e));
            }
        }
        StringBuffer longText = new StringBuffer("1");
        for (int i = 0; i < 200; i++) {
            longText.append('0');
        }
        System.out.println("long " + Double.parseDouble(longText.toString()));
        Thread t = new Thread();
        t.start();
        try {
            t.start();
        } catch (IllegalThreadStateException e) {
            System.out.println("second start refused");
        }
        t.join();
        try {
            t.start();
        } catch (IllegalThreadStateException e) {
            System.out.println("ended start refused");
        }
        t.setPriority(7);
        System.out.println("priority " + t.getPriority() + " alive " + t.isAlive());
        System.out.println("forName " + Class.forName("java.lang.String").getName());
        String[] names = {"java/lang/String", "no.such.Clazz", null};
        for (int i = 0; i < names.length; i++) {
            try {
                Class.forName(names[i]);
                System.out.println("found " + names[i]);
            } catch (ClassNotFoundException e) {
                System.out.println("missing " + names[i]);
            } catch (NullPointerException e) {
                System.out.println("null name");
            }
        }
        StringBuffer longName = new StringBuffer("java.lang.String");
        for (int i = 0; i < 300; i++) {
            longName.append('x');
        }
        try {
            Class.forName(longName.toString());
            System.out.println("long name found");
        } catch (ClassNotFoundException e) {
            System.out.println("long name not found");
        }
        StringBuffer longest = new StringBuffer("threads.L");
        while (longest.length() < 255) {
            longest.append('x');
        }
        System.out.println("255 found " + Class.forName(longest.toString()).getName().length());
        longest.append('x'); // cut to 255 it would name that class
        try {
            Class.forName(longest.toString());
            System.out.println("256 found");
        } catch (ClassNotFoundException e) {
            System.out.println("256 not found");
        }
        System.out.println("floor " + Math.floor(-1.5) + " " + Float.intBitsToFloat(0x3F800000));
        System.out.println("properties " + System.getProperty("microedition.configuration") + " "
                           + System.getProperty("microedition.platform") + " ["
                           + System.getProperty("vk.version") + "] "
                           + System.getProperty("no.such.key"));
        Runtime r = Runtime.getRuntime();
        long total = r.totalMemory();
        long free = r.freeMemory();
        r.gc();
        System.out.println("memory " + (total > 0) + " " + (free > 0 && free <= total) + " "
                           + (r.freeMemory() >= 0));
        System.out.println("equals " + "ab".equals(new StringBuffer("ab")) + " "
                           + "ab".compareTo("abc") + " " + "b".compareTo("a"));
    }
}
