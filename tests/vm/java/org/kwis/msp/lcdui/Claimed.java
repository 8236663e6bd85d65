package org.kwis.msp.lcdui;

// A program's class that names a package of the image: it reaches its own package-private
// members, none of the image's.
public class Claimed {
    static int own = 7;

    public static void main(String[] args) {
        try {
            System.out.println("read " + (Image.playing == null));
        } catch (Error e) {
            System.out.println("field refused");
        }
        try {
            Image.removeAllImage(99);
            System.out.println("called");
        } catch (Error e) {
            System.out.println("method refused");
        }
        System.out.println("own " + own);
    }
}
