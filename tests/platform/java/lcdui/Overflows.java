package lcdui;

import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;

// Offsets, scan lengths and sizes whose products or sums wrap in 32 bits, and areas that leave
// the target. The arrays and the target's pixels lie between guard arrays that the test makes
// unreadable (under AddressSanitizer) and checks afterwards.
public class Overflows {
    static final int BIG = 0x7FFFFFFF;

    // Makes the guards' bodies unreadable, and readable again; the test checks that they
    // are unchanged.
    static native void guard(Object[] guards);

    static native void unguard(Object[] guards);

    static Graphics g;
    static int[] words;
    static byte[] bytes;
    static char[] chars;
    static byte[] png;

    static String run(int which, int[] c) {
        try {
            switch (which) {
            case 0: g.getRGBPixels(c[0], c[1], c[2], c[3], words, c[4], c[5]); break;
            case 1: g.setRGBPixels(c[0], c[1], c[2], c[3], words, c[4], c[5]); break;
            case 2: g.getPixels(c[0], c[1], c[2], c[3], bytes, c[4], c[5]); break;
            case 3: g.setPixels(c[0], c[1], c[2], c[3], bytes, c[4], c[5]); break;
            case 4: g.drawChars(chars, c[4], c[5], 0, 0, 0); break;
            case 5: Font.getDefaultFont().charsWidth(chars, c[4], c[5]); break;
            case 6: Image.createImage(png, c[4], c[5]); break;
            case 7: g.drawSubstring("abcd", c[4], c[5], 0, 0, 0); break;
            case 8: {
                byte[] bmp = g.encodeImage(c[0], c[1], c[2], c[3]);
                return bmp == null ? "null" : "bmp " + bmp.length;
            }
            case 9: g.copyArea(c[0], c[1], c[4], c[5], c[2], c[3]); break;
            }
            return "ok";
        } catch (ArrayIndexOutOfBoundsException e) {
            return "ArrayIndexOutOfBoundsException";
        } catch (StringIndexOutOfBoundsException e) {
            return "StringIndexOutOfBoundsException";
        } catch (IllegalArgumentException e) {
            return "IllegalArgumentException";
        }
    }

    static final String[] NAMES = {"getRGBPixels", "setRGBPixels", "getPixels", "setPixels",
                                   "drawChars", "charsWidth", "createImage", "drawSubstring",
                                   "encodeImage", "copyArea"};

    // {which, x, y, w, h, offset, scan or length}
    static final int[][] CASES = {
        {0, 0, 0, 4, 4, 0, 16}, {0, -2, -2, 4, 4, 0, 16}, {0, 3, 3, 4, 4, 0, 16},
        {0, 0, 0, 4, 4, -1, 16}, {0, 0, 0, 4, 1, 13, 16}, {0, 0, 0, 1, 1, BIG, 4},
        {0, 0, 0, 1, 0x40000001, 0, 16}, {0, 0, 0, 0x10000, 0x10000, 0, 0},
        {0, 0, 0, 4, 2, 0, -16}, {0, 0, 0, 8, 2, 0, -16}, {0, 0, 0, 2, 2, 4, -16},
        {0, 0, 0, 2, 2, 0, 0x80000000}, {0, BIG, BIG, 4, 4, 0, 16}, {0, 0, 0, 4, 5, 0, 12},
        {1, 0, 0, 4, 4, 0, 16}, {1, 0, 0, 1, 0x40000001, 0, 16}, {1, 0, 0, 1, 1, BIG, 4},
        {1, 0, 0, 8, 2, 0, -16}, {1, -3, -3, 4, 4, 0, 16},
        {2, 0, 0, 4, 4, 0, 8}, {2, 0, 0, 4, 4, 0, 7}, {2, 0, 0, 4, 4, -1, 8},
        {2, 0, 0, 1, 1, BIG, 2}, {2, 0, 0, 1, 0x20000001, 0, 8}, {2, 0, 0, BIG, 1, 0, 8},
        {2, 0, 0, 0x10000000, 1, 0, 8}, {2, -3, 2, 4, 4, 0, 8}, {2, 0, 0, 4, 5, 0, 8},
        {3, 0, 0, 4, 4, 0, 8}, {3, 0, 0, 0x10000000, 2, 0, 8}, {3, 0, 0, 1, 0x20000001, 0, 8},
        {3, 0, 0, 2, 2, 1, 9}, {3, 0, 0, 2, 2, BIG, 4},
        {4, 0, 0, 0, 0, 1, 3}, {4, 0, 0, 0, 0, 1, BIG}, {4, 0, 0, 0, 0, BIG, 1},
        {4, 0, 0, 0, 0, 4, 0}, {4, 0, 0, 0, 0, -1, 1},
        {5, 0, 0, 0, 0, 1, 3}, {5, 0, 0, 0, 0, 1, BIG}, {5, 0, 0, 0, 0, 0x80000000, 0},
        {6, 0, 0, 0, 0, 1, BIG}, {6, 0, 0, 0, 0, BIG, 1}, {6, 0, 0, 0, 0, 0, 0x80000000},
        {6, 0, 0, 0, 0, 100, 0},
        {7, 0, 0, 0, 0, 1, BIG}, {7, 0, 0, 0, 0, 2, 2},
        {8, 0, 0, 3, 2, 0, 0}, {8, -2, -2, 4, 4, 0, 0}, {8, 0, 0, BIG, BIG, 0, 0},
        {8, 2, 2, -1, 3, 0, 0}, {8, 9, 9, 2, 2, 0, 0},
        {9, 0, 0, 4, 4, -2, -2}, {9, 2, 2, BIG, BIG, 0, 0}, {9, 0, 0, 4, 4, BIG, BIG},
    };

    public static void main(String[] args) {
        png = new byte[] {(byte) 0x89, 'P', 'N', 'G'};
        // Every array lies between two guards.
        Object[] guards = new Object[5];
        guards[0] = new byte[64];
        Image img = Image.createImage(4, 4);
        guards[1] = new byte[64];
        words = new int[16];
        guards[2] = new byte[64];
        bytes = new byte[32];
        guards[3] = new byte[64];
        chars = new char[] {'a', 'b', 'c'};
        guards[4] = new byte[64];
        g = img.getGraphics();
        guard(guards);
        StringBuffer out = new StringBuffer();
        for (int i = 0; i < CASES.length; i++) {
            int[] c = CASES[i];
            int[] a = {c[1], c[2], c[3], c[4], c[5], c[6]};
            out.append(i).append(' ').append(NAMES[c[0]]).append(' ').append(run(c[0], a));
            out.append('\n');
        }
        unguard(guards);
        System.out.print(out.toString());
        System.out.println("== end");
    }
}
