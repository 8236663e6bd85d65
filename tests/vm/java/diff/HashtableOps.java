package diff;

import java.util.Enumeration;
import java.util.Hashtable;

// Hashtable's buckets, growth and enumeration order, which programs see in toString.
public class HashtableOps {
    static void p(String s) {
        System.out.println(s);
    }

    static String keys(Hashtable t) {
        StringBuffer b = new StringBuffer();
        for (Enumeration e = t.keys(); e.hasMoreElements();) {
            b.append(e.nextElement()).append(' ');
        }
        return b.toString();
    }

    public static void main(String[] args) {
        Hashtable t = new Hashtable();
        for (int i = 0; i < 40; i++) {
            t.put(new Integer(i * 37 % 101), "v" + i);
            if (i % 5 == 0) {
                p(t.size() + " " + t);
            }
        }
        for (int i = 0; i < 40; i += 3) {
            t.remove(new Integer(i * 37 % 101));
        }
        p("after remove " + t.size() + " " + keys(t));
        Hashtable words = new Hashtable(3);
        String text = "the quick brown fox jumps over the lazy dog the end";
        int start = 0;
        while (start < text.length()) {
            int end = text.indexOf(' ', start);
            if (end < 0) {
                end = text.length();
            }
            String w = text.substring(start, end);
            Integer n = (Integer) words.get(w);
            words.put(w, new Integer(n == null ? 1 : n.intValue() + 1));
            start = end + 1;
        }
        p("words " + words);
        StringBuffer values = new StringBuffer();
        for (Enumeration e = words.elements(); e.hasMoreElements();) {
            values.append(e.nextElement());
        }
        p("values " + values);
        p("lookups " + words.get("the") + " " + words.get("cat") + " " + words.containsKey("fox")
          + " " + words.contains(new Integer(3)) + " " + words.containsValue(new Integer(9)));
        p("replace " + words.put("fox", "FOX") + " " + words.get("fox"));
        Hashtable copy = (Hashtable) words.clone();
        copy.remove("the");
        p("clone " + copy.size() + " " + words.size() + " " + keys(copy));
        p("equals " + words.equals(words.clone()) + " " + words.equals(copy) + " hash "
          + words.hashCode());
        Hashtable self = new Hashtable();
        self.put("me", self);
        p("self " + self);
        words.clear();
        p("cleared " + words + " " + words.isEmpty());
        try {
            words.put("k", null);
        } catch (NullPointerException e) {
            p("null value NPE");
        }
        try {
            words.get(null);
        } catch (NullPointerException e) {
            p("null key NPE");
        }
        try {
            new Hashtable(-1);
        } catch (IllegalArgumentException e) {
            p("negative capacity");
        }
    }
}
