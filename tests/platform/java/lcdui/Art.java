package lcdui;

import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;

// Prints what an image shows as rows of characters: '.' white, '#' black, 'r', 'g', 'b' the
// pure channels as RGB565 reads them back, '?' anything else.
public class Art {
    public static final int WHITE = 0xF8FCF8;

    public static Image blank(int w, int h) {
        Image img = Image.createImage(w, h);
        Graphics g = img.getGraphics();
        g.setColor(0xFFFFFF);
        g.fillRect(0, 0, w, h);
        return img;
    }

    public static char symbol(int rgb) {
        switch (rgb) {
        case WHITE: return '.';
        case 0: return '#';
        case 0xF80000: return 'r';
        case 0x00FC00: return 'g';
        case 0x0000F8: return 'b';
        default: return '?';
        }
    }

    // The art of the smallest box that holds every pixel that is not white, after its
    // position and size ("at 1,2 size 8x1"); "empty" when the image is all white.
    public static void print(String name, Image img) {
        int w = img.getWidth(), h = img.getHeight();
        int[] px = new int[w * h];
        img.getGraphics().getRGBPixels(0, 0, w, h, px, 0, w * 4);
        int x0 = w, y0 = h, x1 = -1, y1 = -1;
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                if (px[y * w + x] != WHITE) {
                    x0 = x < x0 ? x : x0;
                    y0 = y < y0 ? y : y0;
                    x1 = x > x1 ? x : x1;
                    y1 = y > y1 ? y : y1;
                }
            }
        }
        System.out.println("== " + name);
        if (x1 < 0) {
            System.out.println("empty");
            return;
        }
        System.out.println("at " + x0 + "," + y0 + " size " + (x1 - x0 + 1) + "x" + (y1 - y0 + 1));
        for (int y = y0; y <= y1; y++) {
            StringBuffer row = new StringBuffer();
            for (int x = x0; x <= x1; x++) {
                row.append(symbol(px[y * w + x]));
            }
            System.out.println(row.toString());
        }
    }

    public static void note(String name, String text) {
        System.out.println("== " + name);
        System.out.println(text);
    }

    public static String hex(int v) {
        String digits = "0123456789ABCDEF";
        StringBuffer s = new StringBuffer();
        for (int i = 20; i >= 0; i -= 4) {
            s.append(digits.charAt((v >> i) & 15));
        }
        return s.toString();
    }
}
