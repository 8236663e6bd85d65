import java.util.*;

// Random, Hashtable, Vector, the number classes, Character and Math of classlib, renamed into
// packages tst.util and tst.lang, against the JDK's.
public class LibraryVsJdk {
    static int fails = 0;
    static void eq(String what, Object a, Object b) {
        if (!String.valueOf(a).equals(String.valueOf(b))) {
            if (fails++ < 40) System.out.println("MISMATCH " + what + " jdk=" + a + " ours=" + b);
        }
    }
    static String ex(Throwable t) { return t.getClass().getSimpleName(); }
    public static void main(String[] args) {
        Random seeds = new Random(7);
        for (int k = 0; k < 50; k++) {
            long seed = seeds.nextLong();
            Random a = new Random(seed);
            tst.util.Random b = new tst.util.Random(seed);
            for (int i = 0; i < 200; i++) {
                eq("nextInt", a.nextInt(), b.nextInt());
                int n = 1 + seeds.nextInt(1000);
                eq("nextInt(n)", a.nextInt(n), b.nextInt(n));
                eq("nextInt(2^k)", a.nextInt(64), b.nextInt(64));
                eq("nextLong", a.nextLong(), b.nextLong());
                eq("nextDouble", a.nextDouble(), b.nextDouble());
                eq("nextFloat", a.nextFloat(), b.nextFloat());
                eq("nextBoolean", a.nextBoolean(), b.nextBoolean());
                byte[] x = new byte[7], y = new byte[7];
                a.nextBytes(x);
                b.nextBytes(y);
                eq("nextBytes", Arrays.toString(x), Arrays.toString(y));
            }
        }
        // Hashtable: same keys, same enumeration order and toString.
        for (int k = 0; k < 200; k++) {
            Hashtable a = new Hashtable(seeds.nextInt(20));
            tst.util.Hashtable b = new tst.util.Hashtable(a.size() == 0 ? 11 : 11);
            a = new Hashtable();
            int ops = seeds.nextInt(300);
            for (int i = 0; i < ops; i++) {
                Object key = seeds.nextBoolean() ? (Object)Integer.valueOf(seeds.nextInt(500) - 100)
                                                 : "k" + seeds.nextInt(200);
                if (seeds.nextInt(4) == 0)
                    eq("remove", a.remove(key), b.remove(key));
                else
                    eq("put", a.put(key, "v" + i), b.put(key, "v" + i));
            }
            eq("size", a.size(), b.size());
            eq("toString", a.toString(), b.toString());
            StringBuilder ka = new StringBuilder(), kb = new StringBuilder();
            for (Enumeration e = a.keys(); e.hasMoreElements();)
                ka.append(e.nextElement()).append(',');
            for (tst.util.Enumeration e = b.keys(); e.hasMoreElements();)
                kb.append(e.nextElement()).append(',');
            eq("keys", ka, kb);
            ka.setLength(0);
            kb.setLength(0);
            for (Enumeration e = a.elements(); e.hasMoreElements();)
                ka.append(e.nextElement()).append(',');
            for (tst.util.Enumeration e = b.elements(); e.hasMoreElements();)
                kb.append(e.nextElement()).append(',');
            eq("elements", ka, kb);
            eq("hashCode", a.hashCode(), b.hashCode());
        }
        // Vector capacity and contents
        for (int k = 0; k < 200; k++) {
            int cap = seeds.nextInt(5), inc = seeds.nextInt(3);
            Vector a = new Vector(cap, inc);
            tst.util.Vector b = new tst.util.Vector(cap, inc);
            for (int i = 0; i < 100; i++) {
                int op = seeds.nextInt(6);
                Integer v = Integer.valueOf(seeds.nextInt(20));
                String ra, rb;
                int idx = seeds.nextInt(a.size() + 2) - 1;
                try {
                    switch (op) {
                    case 0: a.addElement(v); break;
                    case 1: a.insertElementAt(v, idx); break;
                    case 2: a.removeElementAt(idx); break;
                    case 3: a.removeElement(v); break;
                    case 4: a.setSize(idx + 1); break;
                    case 5: a.setElementAt(v, idx); break;
                    }
                    ra = "ok";
                } catch (Exception e) {
                    ra = ex(e);
                }
                try {
                    switch (op) {
                    case 0: b.addElement(v); break;
                    case 1: b.insertElementAt(v, idx); break;
                    case 2: b.removeElementAt(idx); break;
                    case 3: b.removeElement(v); break;
                    case 4: b.setSize(idx + 1); break;
                    case 5: b.setElementAt(v, idx); break;
                    }
                    rb = "ok";
                } catch (Exception e) {
                    rb = ex(e);
                }
                eq("vector op " + op, ra, rb);
                eq("vector", a + " " + a.capacity(), b + " " + b.capacity());
            }
            eq("indexOf", a.indexOf(Integer.valueOf(3)), b.indexOf(Integer.valueOf(3)));
            eq("hash", a.hashCode(), b.hashCode());
        }
        // Integer/Long parse and format
        String[] texts = {"0",
                          "-0",
                          "+5",
                          "2147483647",
                          "2147483648",
                          "-2147483648",
                          "-2147483649",
                          "12a",
                          "",
                          "-",
                          "+",
                          "0x1F",
                          "#ff",
                          "010",
                          "-0x80000000",
                          "9223372036854775807",
                          "-9223372036854775808",
                          "9223372036854775808",
                          "007",
                          "0X",
                          "1_0",
                          " 1",
                          "\uff11\uff12",
                          "\u0661"};
        for (String t : texts) {
            for (int radix : new int[] {10, 16, 8, 2, 36}) {
                String a, b;
                try {
                    a = "" + Integer.parseInt(t, radix);
                } catch (Exception e) {
                    a = ex(e) + e.getMessage();
                }
                try {
                    b = "" + tst.lang.Integer.parseInt(t, radix);
                } catch (Exception e) {
                    b = ex(e) + e.getMessage();
                }
                eq("parseInt " + t + " r" + radix, a, b);
                try {
                    a = "" + Long.parseLong(t, radix);
                } catch (Exception e) {
                    a = ex(e) + e.getMessage();
                }
                try {
                    b = "" + tst.lang.Long.parseLong(t, radix);
                } catch (Exception e) {
                    b = ex(e) + e.getMessage();
                }
                eq("parseLong " + t + " r" + radix, a, b);
            }
            String a, b;
            try {
                a = "" + Integer.decode(t);
            } catch (Exception e) {
                a = ex(e) + e.getMessage();
            }
            try {
                b = "" + tst.lang.Integer.decode(t);
            } catch (Exception e) {
                b = ex(e) + e.getMessage();
            }
            eq("decode " + t, a, b);
            try {
                a = "" + Short.decode(t);
            } catch (Exception e) {
                a = ex(e) + e.getMessage();
            }
            try {
                b = "" + tst.lang.Short.decode(t);
            } catch (Exception e) {
                b = ex(e) + e.getMessage();
            }
            eq("Short.decode " + t, a, b);
            try {
                a = "" + Byte.parseByte(t);
            } catch (Exception e) {
                a = ex(e) + e.getMessage();
            }
            try {
                b = "" + tst.lang.Byte.parseByte(t);
            } catch (Exception e) {
                b = ex(e) + e.getMessage();
            }
            eq("parseByte " + t, a, b);
        }
        for (int i = 0; i < 5000; i++) {
            int v = seeds.nextInt() >> seeds.nextInt(32);
            long l = seeds.nextLong() >> seeds.nextInt(64);
            int radix = 2 + seeds.nextInt(35);
            eq("toString", Integer.toString(v, radix), tst.lang.Integer.toString(v, radix));
            eq("hex", Integer.toHexString(v) + Integer.toOctalString(v) + Integer.toBinaryString(v),
               tst.lang.Integer.toHexString(v) + tst.lang.Integer.toOctalString(v) +
                   tst.lang.Integer.toBinaryString(v));
            eq("ltoString", Long.toString(l, radix), tst.lang.Long.toString(l, radix));
            eq("lhex", Long.toHexString(l) + Long.toOctalString(l) + Long.toBinaryString(l),
               tst.lang.Long.toHexString(l) + tst.lang.Long.toOctalString(l) +
                   tst.lang.Long.toBinaryString(l));
        }
        // Character over Latin-1 and the covered blocks
        for (int c = 0; c < 0x10000; c++) {
            char ch = (char)c;
            boolean latin = c < 0x100;
            boolean cased = latin || (c >= 0x100 && c < 0x180) || (c >= 0x386 && c <= 0x3ce) ||
                            (c >= 0x400 && c <= 0x45f) || (c >= 0xff21 && c <= 0xff5a);
            if (cased) {
                eq("lower " + c, (int)Character.toLowerCase(ch),
                   (int)tst.lang.Character.toLowerCase(ch));
                eq("upper " + c, (int)Character.toUpperCase(ch),
                   (int)tst.lang.Character.toUpperCase(ch));
                eq("isLower " + c, Character.isLowerCase(ch), tst.lang.Character.isLowerCase(ch));
                eq("isUpper " + c, Character.isUpperCase(ch), tst.lang.Character.isUpperCase(ch));
            }
            eq("isDigit " + c, Character.isDigit(ch), tst.lang.Character.isDigit(ch));
            if (latin) {
                eq("isLetter " + c, Character.isLetter(ch), tst.lang.Character.isLetter(ch));
                eq("isWhitespace " + c, Character.isWhitespace(ch),
                   tst.lang.Character.isWhitespace(ch));
                eq("isSpaceChar " + c, Character.isSpaceChar(ch),
                   tst.lang.Character.isSpaceChar(ch));
                eq("numeric " + c, Character.getNumericValue(ch),
                   tst.lang.Character.getNumericValue(ch));
                eq("jstart " + c, Character.isJavaIdentifierStart(ch),
                   tst.lang.Character.isJavaIdentifierStart(ch));
                eq("jpart " + c, Character.isJavaIdentifierPart(ch),
                   tst.lang.Character.isJavaIdentifierPart(ch));
            }
            for (int r : new int[] {2, 10, 16, 36})
                eq("digit " + c + " r" + r, Character.digit(ch, r),
                   tst.lang.Character.digit(ch, r));
        }
        // Math
        double[] ds = {0.0,
                       -0.0,
                       0.5,
                       -0.5,
                       1.5,
                       2.5,
                       -2.5,
                       0.49999999999999994,
                       1e300,
                       -1e-300,
                       Double.NaN,
                       Double.POSITIVE_INFINITY,
                       Double.NEGATIVE_INFINITY,
                       4.9e-324,
                       Double.MAX_VALUE,
                       2.0,
                       3.0,
                       1e16,
                       4503599627370497.0,
                       123456.789};
        for (double d : ds) {
            eq("sqrt " + d, Math.sqrt(d), tst.lang.Math.sqrt(d));
            eq("rint " + d, Math.rint(d), tst.lang.Math.rint(d));
            eq("round " + d, Math.round(d), tst.lang.Math.round(d));
            eq("roundf " + d, Math.round((float)d), tst.lang.Math.round((float)d));
            eq("abs " + d, Math.abs(d), tst.lang.Math.abs(d));
            for (double e : ds) {
                eq("max", Math.max(d, e), tst.lang.Math.max(d, e));
                eq("min", Math.min(d, e), tst.lang.Math.min(d, e));
                eq("maxf", Math.max((float)d, (float)e), tst.lang.Math.max((float)d, (float)e));
                eq("minf", Math.min((float)d, (float)e), tst.lang.Math.min((float)d, (float)e));
            }
        }
        for (int i = 0; i < 200000; i++) {
            double d = Double.longBitsToDouble(seeds.nextLong() & 0x7fffffffffffffffL);
            if (Math.sqrt(d) != tst.lang.Math.sqrt(d) && !Double.isNaN(d))
                eq("sqrt " + d, Math.sqrt(d), tst.lang.Math.sqrt(d));
            double s = seeds.nextDouble() * 1e6;
            if (Math.sqrt(s) != tst.lang.Math.sqrt(s))
                eq("sqrt " + s, Math.sqrt(s), tst.lang.Math.sqrt(s));
            if (Math.round(s - 5e5) != tst.lang.Math.round(s - 5e5))
                eq("round", Math.round(s - 5e5), tst.lang.Math.round(s - 5e5));
        }
        System.out.println("library mismatches: " + fails);
        System.exit(fails == 0 ? 0 : 1);
    }
}
