package lcdui;

import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;

// The natives that take scratch blocks, called with the heap filled so that exactly some room
// is left: enough for everything, enough for the scratch block but not for the array made
// after it, or not even for the scratch block. Each case's outcome, and whether the scratch top
// is where it was before the call, go to the test.
public class ScratchTops {
    // The scratch top, and the bytes a scratch block or an object may still take.
    static native int mark();

    static native int room();

    // Hands the outcomes over without allocating: the heap is still full at the end (a stale
    // word on the native stack may hold the blocks).
    static native void outcomes(int[] outcomes, int[] kept);

    // Everything made stays held, so that a collection during a call has nothing to give back.
    static Object[] held = new Object[1024];
    static int count;

    static void keep(Object o) {
        held[count++] = o;
    }

    // Fills the heap until at most leave + 64 bytes of room are left.
    static void fill(int leave) {
        for (int size = 4096; size >= 16; size /= 4) {
            while (room() > leave + size + 48) {
                keep(new byte[size]);
            }
        }
    }

    static Image img;
    static Graphics g;
    static int[] xs = {1, 90, 50, 3};
    static int[] ys = {1, 20, 90, 60};
    static byte[] raw = new byte[2 * 40 * 40 + 1];

    // 40000 bytes of scratch and a BMP of 30054 bytes for the whole 100 x 100 image. Answers
    // the BMP's length (-1 for none) or 0 for a drawing; nothing here may allocate but the
    // natives, since the room can be down to a few bytes.
    static int run(int which) {
        switch (which) {
        case 0: {
            byte[] bmp = g.encodeImage(0, 0, 100, 100);
            if (bmp == null) return -1;
            keep(bmp);
            return bmp.length;
        }
        case 1: g.drawPolygon(xs, ys); return 0;
        case 2: g.setPixels(0, 0, 40, 40, raw, 1, 80); return 0;
        case 3: g.drawImage(img, 10, 10, 0); return 0;
        }
        return -2;
    }

    // {native, room left}, the room shrinking from case to case: every native with room for
    // all; encodeImage with room for its scratch block only and with less than that; the
    // others with almost none.
    static final int[][] CASES = {
        {0, 100000}, {1, 100000}, {2, 100000}, {3, 100000},
        {0, 50000}, {0, 20000}, {1, 16}, {2, 16}, {3, 16},
    };

    public static void main(String[] args) {
        img = Image.createImage(100, 100);
        g = img.getGraphics();
        int[] outcomes = new int[CASES.length];
        int[] kept = new int[CASES.length];
        for (int i = 0; i < CASES.length; i++) {
            fill(CASES[i][1]);
            int before = mark();
            outcomes[i] = run(CASES[i][0]);
            kept[i] = mark() == before ? 1 : 0;
        }
        outcomes(outcomes, kept);
    }
}
