package diff;

// String natives and the Java methods around them, edge cases among them.
public class StringOps {
    static void p(String s) {
        System.out.println(s);
    }

    static String ex(Throwable t) {
        return t.getClass().getName();
    }

    public static void main(String[] args) throws Exception {
        String s = "Hello, World";
        p("length " + s.length() + " charAt " + s.charAt(7));
        p("indexOf " + s.indexOf('o') + " " + s.indexOf('o', 5) + " " + s.indexOf('o', -3) + " "
          + s.indexOf('o', 99) + " " + s.indexOf('z'));
        p("indexOf str " + s.indexOf("World") + " " + s.indexOf("o", 5) + " " + s.indexOf("")
          + " " + s.indexOf("", 5) + " " + s.indexOf("xyz"));
        p("lastIndexOf " + s.lastIndexOf('o') + " " + s.lastIndexOf('o', 5) + " "
          + s.lastIndexOf("o") + " " + s.lastIndexOf("l", 5) + " " + s.lastIndexOf("q"));
        p("substring [" + s.substring(7) + "] [" + s.substring(0, 5) + "] [" + s.substring(1, 1)
          + "] same " + (s.substring(0, s.length()) == s));
        p("concat " + s.concat("!") + " " + (s.concat("") == s));
        p("replace " + s.replace('l', 'L') + " " + (s.replace('q', 'x') == s));
        p("trim [" + "  padded \t\n".trim() + "] [" + "none".trim() + "] [" + "   ".trim() + "]");
        p("case " + s.toUpperCase() + " " + s.toLowerCase() + " " + (int) "\u00e9t\u00e9".toUpperCase().charAt(2));
        p("equals " + s.equals("Hello, World") + " " + s.equals(null) + " "
          + s.equals(new StringBuffer("Hello, World")) + " " + "abc".equalsIgnoreCase("ABC"));
        p("compareTo " + "ab".compareTo("abc") + " " + "b".compareTo("a") + " "
          + "abc".compareTo("abd") + " " + "\uffff".compareTo("a") + " " + "x".compareTo("x"));
        p("startsWith " + s.startsWith("Hell") + " " + s.startsWith("World", 7) + " "
          + s.startsWith("H", -1) + " " + s.startsWith("d", 12) + " " + s.endsWith("rld")
          + " " + s.endsWith(""));
        p("regionMatches " + s.regionMatches(true, 7, "WORLD", 0, 5) + " "
          + s.regionMatches(7, "WORLD", 0, 5));
        p("hashCode " + s.hashCode() + " " + "".hashCode() + " " + "\u4e2d\u6587".hashCode());
        char[] chars = new char[8];
        s.getChars(0, 5, chars, 2);
        p("getChars " + new String(chars, 2, 5) + " toCharArray " + s.toCharArray().length);
        p("valueOf " + String.valueOf(chars, 2, 3) + String.valueOf(true) + String.valueOf('c')
          + String.valueOf(-42) + String.valueOf(Long.MIN_VALUE) + String.valueOf((Object) null));
        p("bytes " + new String("ABC xyz".getBytes()) + " "
          + new String("caf\u00e9".getBytes("UTF-8"), "ISO-8859-1").length() + " "
          + new String("caf\u00e9".getBytes("UTF-8"), "UTF-8").equals("caf\u00e9"));
        String[] bad = {"charAt", "substring", "getChars", "valueOf", "compareTo", "indexOf",
                        "concat", "startsWith", "encoding"};
        for (int i = 0; i < bad.length; i++) {
            try {
                switch (i) {
                case 0: s.charAt(12); break;
                case 1: s.substring(5, 3); break;
                case 2: s.getChars(4, 2, new char[3], 0); break;
                case 3: String.valueOf(chars, 6, 3); break;
                case 4: s.compareTo(null); break;
                case 5: s.indexOf(null); break;
                case 6: s.concat(null); break;
                case 7: s.startsWith(null); break;
                default: "x".getBytes("NO-SUCH-ENCODING"); break;
                }
                p(bad[i] + " ok");
            } catch (Exception e) {
                p(bad[i] + " " + ex(e));
            }
        }
    }
}
