package diff;

// Integer, Long, Short, Byte and Boolean: parsing, formatting in every radix, decoding.
public class NumberOps {
    static void p(String s) {
        System.out.println(s);
    }

    static String parse(String text, int radix) {
        String out = "";
        try {
            out += Integer.parseInt(text, radix);
        } catch (NumberFormatException e) {
            out += "NFE";
        }
        out += " ";
        try {
            out += Long.parseLong(text, radix);
        } catch (NumberFormatException e) {
            out += "NFE";
        }
        return out;
    }

    public static void main(String[] args) {
        String[] texts = {"0", "-0", "+12", "2147483647", "2147483648", "-2147483648",
                          "-2147483649", "9223372036854775807", "-9223372036854775808",
                          "9223372036854775808", "12a", "", "-", "+", "ff", "-FF", "z", "007"};
        int[] radixes = {10, 16, 36, 2, 8};
        for (int i = 0; i < texts.length; i++) {
            String line = "[" + texts[i] + "]";
            for (int r = 0; r < radixes.length; r++) {
                line += " " + parse(texts[i], radixes[r]);
            }
            p(line);
        }
        String[] decodes = {"0x1F", "#ff", "010", "-0x80000000", "0", "-#10", "0X", "+-1", "08"};
        for (int i = 0; i < decodes.length; i++) {
            String line = "decode " + decodes[i];
            try {
                line += " " + Integer.decode(decodes[i]);
            } catch (NumberFormatException e) {
                line += " NFE";
            }
            try {
                line += " " + Long.decode(decodes[i]);
            } catch (NumberFormatException e) {
                line += " NFE";
            }
            try {
                line += " " + Short.decode(decodes[i]);
            } catch (NumberFormatException e) {
                line += " NFE";
            }
            p(line);
        }
        int[] ints = {0, 1, -1, 255, -256, 123456789, Integer.MAX_VALUE, Integer.MIN_VALUE};
        for (int i = 0; i < ints.length; i++) {
            int v = ints[i];
            p(v + " " + Integer.toString(v, 2) + " " + Integer.toString(v, 36) + " "
              + Integer.toString(v, 99) + " " + Integer.toHexString(v) + " "
              + Integer.toOctalString(v) + " " + Integer.toBinaryString(v));
            long l = (long) v * 7919L * 104729L;
            p(l + " " + Long.toString(l, 3) + " " + Long.toHexString(l) + " "
              + Long.toOctalString(l) + " " + Long.toBinaryString(l) + " " + Long.toString(l, 1));
        }
        p("min max " + Long.MIN_VALUE + " " + Long.toHexString(Long.MIN_VALUE) + " "
          + Long.toString(Long.MIN_VALUE, 36));
        Integer a = new Integer(42);
        Integer b = Integer.valueOf("42");
        p("Integer " + a.equals(b) + " " + a.hashCode() + " " + a.compareTo(new Integer(7))
          + " " + a.byteValue() + " " + new Integer(300).byteValue() + " "
          + new Integer(70000).shortValue() + " " + a.longValue() + " " + a.equals(new Long(42)));
        Long la = new Long(-5000000000L);
        p("Long " + la.intValue() + " " + la.hashCode() + " " + la.equals(new Long(-5000000000L))
          + " " + la.compareTo(new Long(0)));
        p("Short " + Short.parseShort("-32768") + " " + new Short((short) 7).hashCode());
        p("Byte " + Byte.parseByte("-128") + " " + Byte.parseByte("7f", 16));
        try {
            Byte.parseByte("128");
        } catch (NumberFormatException e) {
            p("Byte range NFE");
        }
        try {
            Integer.parseInt(null);
        } catch (NumberFormatException e) {
            p("null NFE");
        }
        p("Boolean " + Boolean.valueOf("TRUE") + " " + Boolean.valueOf("yes") + " "
          + new Boolean(true).hashCode() + " " + new Boolean(false).hashCode() + " "
          + Boolean.TRUE.equals(new Boolean("true")) + " " + Boolean.getBoolean("no.such"));
        p("getInteger " + Integer.getInteger("no.such", 5) + " " + Integer.getInteger("no.such"));
    }
}
