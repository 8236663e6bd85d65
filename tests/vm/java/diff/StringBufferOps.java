package diff;

// StringBuffer growth, sharing with toString, and editing.
public class StringBufferOps {
    static void p(String s) {
        System.out.println(s);
    }

    public static void main(String[] args) {
        StringBuffer b = new StringBuffer();
        p("capacity " + b.capacity() + " length " + b.length());
        b.append("abcdefghijklmnop").append('q');
        p("grown " + b.capacity() + " " + b);
        b.ensureCapacity(40);
        p("ensured " + b.capacity());
        String before = b.toString();
        b.setCharAt(0, 'A');
        p("shared copy " + before + " " + b);
        b.append(12).append(-7L).append(true).append((Object) null).append((String) null);
        p("appends " + b);
        b.insert(0, "<").insert(b.length(), '>').insert(1, 99).insert(3, "xyz".toCharArray());
        p("inserts " + b);
        b.reverse();
        p("reverse " + b);
        b.reverse();
        b.delete(1, 3).deleteCharAt(0);
        p("deletes " + b);
        b.replace(0, 3, "[replaced]");
        p("replace " + b + " substring " + b.substring(1, 9) + " " + b.substring(20));
        b.setLength(5);
        p("setLength " + b + " " + b.length());
        b.setLength(7);
        p("padded " + (int) b.charAt(6) + " " + b.length());
        StringBuffer big = new StringBuffer(0);
        for (int i = 0; i < 100; i++) {
            big.append((char) ('a' + i % 26));
        }
        p("big " + big.capacity() + " " + big.length() + " " + big.toString().hashCode());
        char[] out = new char[4];
        big.getChars(2, 6, out, 0);
        p("getChars " + new String(out));
        String[] names = {"charAt", "setLength", "insert", "deleteCharAt", "substring", "negative"};
        for (int i = 0; i < names.length; i++) {
            try {
                switch (i) {
                case 0: b.charAt(99); break;
                case 1: b.setLength(-1); break;
                case 2: b.insert(99, "x"); break;
                case 3: b.deleteCharAt(99); break;
                case 4: b.substring(3, 2); break;
                default: new StringBuffer(-1); break;
                }
                p(names[i] + " ok");
            } catch (RuntimeException e) {
                p(names[i] + " " + e.getClass().getName());
            }
        }
    }
}
