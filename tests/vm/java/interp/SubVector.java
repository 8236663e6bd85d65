package interp;

import java.util.Vector;

// A loaded subclass of an image class whose methods read their own fields.
public class SubVector extends Vector {
    public static void main(String[] args) {
        SubVector v = new SubVector();
        for (int i = 0; i < 5; i++) {
            v.addElement("e" + i);
        }
        System.out.println("size " + v.size() + " " + v.elementAt(3));
    }
}
