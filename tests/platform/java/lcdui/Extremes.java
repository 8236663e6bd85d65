package lcdui;

import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;

// Every drawing call of Graphics with each of its arguments at the ends of the int range, all
// of them at once, and under extreme translations. The target lies between guard arrays that
// the test makes unreadable (under AddressSanitizer) and checks afterwards.
public class Extremes {
    static final int MIN = 0x80000000, MAX = 0x7FFFFFFF;
    static final int[] VALUES = {MIN, MIN + 1, -1, 0, 2, MAX - 1, MAX};
    static final String[] NAMES = {"drawLine", "drawRect", "fillRect", "drawRoundRect",
                                   "fillRoundRect", "drawArc", "fillArc", "drawPolygon",
                                   "setPixel", "getPixel", "drawString", "drawImage",
                                   "copyArea", "setClip", "clipRect"};
    static final int[] ARGUMENTS = {4, 4, 4, 6, 6, 6, 6, 4, 2, 2, 2, 2, 6, 4, 4};

    static Graphics g;
    static Image picture;

    static void call(int which, int[] a) {
        switch (which) {
        case 0: g.drawLine(a[0], a[1], a[2], a[3]); break;
        case 1: g.drawRect(a[0], a[1], a[2], a[3]); break;
        case 2: g.fillRect(a[0], a[1], a[2], a[3]); break;
        case 3: g.drawRoundRect(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case 4: g.fillRoundRect(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case 5: g.drawArc(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case 6: g.fillArc(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case 7: g.drawPolygon(new int[] {a[0], a[2], 1}, new int[] {a[1], a[3], 1}); break;
        case 8: g.setPixel(a[0], a[1]); break;
        case 9: g.getPixel(a[0], a[1]); break;
        case 10: g.drawString("ab", a[0], a[1], Graphics.HCENTER | Graphics.BASELINE); break;
        case 11: g.drawImage(picture, a[0], a[1], Graphics.RIGHT | Graphics.BOTTOM); break;
        case 12: g.copyArea(a[0], a[1], a[2], a[3], a[4], a[5]); break;
        case 13: g.setClip(a[0], a[1], a[2], a[3]); break;
        case 14: g.clipRect(a[0], a[1], a[2], a[3]); break;
        }
        g.setClip(0, 0, 8, 8);
    }

    // One argument at a time at each value, then all of them at each value.
    static int callAll(int which) {
        int n = ARGUMENTS[which], calls = 0;
        for (int i = 0; i <= n; i++) {
            for (int v = 0; v < VALUES.length; v++) {
                int[] a = {1, 1, 5, 5, 2, 2};
                for (int j = 0; j < n; j++)
                    if (j == i || i == n) a[j] = VALUES[v];
                call(which, a);
                calls++;
            }
        }
        // The two ends against each other.
        call(which, new int[] {MIN, MIN, MAX, MAX, MAX, MIN});
        call(which, new int[] {MAX, MAX, MIN, MIN, MIN, MAX});
        return calls + 2;
    }

    static native void guard(Object[] guards);

    static native void unguard(Object[] guards);

    public static void main(String[] args) {
        Object[] guards = new Object[2];
        guards[0] = new byte[64];
        Image target = Image.createImage(8, 8);
        guards[1] = new byte[64];
        picture = Image.createImage(3, 3);
        g = target.getGraphics();
        g.setClip(0, 0, 8, 8);
        guard(guards);
        int[][] shifts = {{0, 0}, {MAX, MAX}, {MIN, MIN}, {MIN, MAX}};
        int[] calls = new int[NAMES.length];
        for (int s = 0; s < shifts.length; s++) {
            g.translate(shifts[s][0] - g.getTranslateX(), shifts[s][1] - g.getTranslateY());
            for (int which = 0; which < NAMES.length; which++) calls[which] += callAll(which);
        }
        unguard(guards);
        for (int which = 0; which < NAMES.length; which++)
            System.out.println(NAMES[which] + " " + calls[which]);
        System.out.println("== end");
    }
}
