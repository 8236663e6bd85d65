package diff;

import java.util.Enumeration;
import java.util.NoSuchElementException;
import java.util.Stack;
import java.util.Vector;

// Vector's growth and edits, its errors, enumeration, and Stack.
public class VectorOps {
    static void p(String s) {
        System.out.println(s);
    }

    public static void main(String[] args) {
        Vector v = new Vector(2);
        for (int i = 0; i < 9; i++) {
            v.addElement(new Integer(i * i));
            p("add " + v.size() + "/" + v.capacity());
        }
        Vector w = new Vector(3, 4);
        for (int i = 0; i < 9; i++) {
            w.addElement("s" + i);
        }
        p("increment " + w.capacity() + " " + w);
        v.insertElementAt("first", 0);
        v.insertElementAt("last", v.size());
        v.removeElementAt(3);
        v.removeElement(new Integer(16));
        v.setElementAt("mid", 4);
        p("edited " + v + " size " + v.size());
        p("find " + v.indexOf("mid") + " " + v.indexOf(new Integer(49)) + " " + v.indexOf("none")
          + " " + v.lastIndexOf("first") + " " + v.contains("last") + " " + v.indexOf("mid", 5));
        p("ends " + v.firstElement() + " " + v.lastElement() + " " + v.elementAt(2));
        Enumeration e = v.elements();
        String all = "";
        while (e.hasMoreElements()) {
            all += e.nextElement() + ";";
        }
        p("enum " + all);
        try {
            e.nextElement();
        } catch (NoSuchElementException x) {
            p("enum past end");
        }
        Object[] copy = new Object[v.size()];
        v.copyInto(copy);
        p("copy " + copy.length + " " + copy[0]);
        v.setSize(3);
        p("setSize " + v + " " + v.capacity());
        v.setSize(6);
        p("grown " + v + " " + v.capacity());
        v.trimToSize();
        p("trim " + v.capacity());
        v.ensureCapacity(50);
        p("ensure " + v.capacity());
        Vector self = new Vector();
        self.addElement(self);
        self.addElement(null);
        p("self " + self);
        p("equals " + w.equals(w.clone()) + " " + new Vector().equals(new Vector()) + " hash "
          + w.hashCode() + " " + new Vector().hashCode());
        v.removeAllElements();
        p("empty " + v.isEmpty() + " " + v.size());
        String[] names = {"elementAt", "first", "remove", "insert", "set", "negative", "lastIndex"};
        for (int i = 0; i < names.length; i++) {
            try {
                switch (i) {
                case 0: v.elementAt(0); break;
                case 1: v.firstElement(); break;
                case 2: v.removeElementAt(0); break;
                case 3: v.insertElementAt("x", 3); break;
                case 4: v.setElementAt("x", 0); break;
                case 5: new Vector(-1); break;
                default: w.lastIndexOf("s1", 99); break;
                }
                p(names[i] + " ok");
            } catch (RuntimeException x) {
                p(names[i] + " " + x.getClass().getName());
            }
        }
        Stack s = new Stack();
        for (int i = 0; i < 5; i++) {
            s.push("e" + i);
        }
        p("stack " + s + " peek " + s.peek() + " search " + s.search("e1") + " "
          + s.search("nope"));
        while (!s.empty()) {
            p("pop " + s.pop());
        }
        try {
            s.pop();
        } catch (RuntimeException x) {
            p("pop empty " + x.getClass().getName());
        }
    }
}
