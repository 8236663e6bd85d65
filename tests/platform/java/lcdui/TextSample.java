package lcdui;

import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;

// Hangul and ASCII in every size and style of the default face, drawn into a 240 x 320 image
// that the test saves as a picture. Each line is also drawn in two pieces, the second at the
// first's stringWidth, which must give the same pixels as the whole line.
public class TextSample {
    static final int W = 240;
    static final int H = 320;

    static native void picture(int w, int h, int[] rgb);

    // The columns a line's ink spans in a band of rows, as "first last" ("none" for no ink).
    static String inkColumns(Graphics g, int y, int h) {
        int[] rgb = new int[W * h];
        g.getRGBPixels(0, y, W, h, rgb, 0, W * 4);
        int first = -1, last = -1;
        for (int x = 0; x < W; x++) {
            for (int r = 0; r < h; r++) {
                if (rgb[r * W + x] != Art.WHITE) {
                    if (first < 0) first = x;
                    last = x;
                }
            }
        }
        return first < 0 ? "none" : first + " " + last;
    }

    static boolean sameRows(Image a, Image b, int y, int h) {
        int[] pa = new int[W * h], pb = new int[W * h];
        a.getGraphics().getRGBPixels(0, y, W, h, pa, 0, W * 4);
        b.getGraphics().getRGBPixels(0, y, W, h, pb, 0, W * 4);
        for (int i = 0; i < pa.length; i++) {
            if (pa[i] != pb[i]) return false;
        }
        return true;
    }

    public static void main(String[] args) {
        String[] texts = {"Handemu \uC5D0\uBBAC\uB808\uC774\uD130", "\uD55C\uAE00 ABC 0123 \uAC00\uB098\uB2E4",
                          "WIPI \uD734\uB300\uD3F0!"};
        int[] sizes = {Font.SIZE_SMALL, Font.SIZE_MEDIUM, Font.SIZE_LARGE};
        int[] styles = {Font.STYLE_PLAIN, Font.STYLE_BOLD, Font.STYLE_UNDERLINED,
                        Font.STYLE_BOLD | Font.STYLE_ITALIC};
        Image whole = Art.blank(W, H), pieces = Art.blank(W, H);
        Graphics g = whole.getGraphics(), p = pieces.getGraphics();
        int y = 2;
        for (int s = 0; s < sizes.length; s++) {
            for (int t = 0; t < styles.length; t++) {
                Font f = Font.getFont(Font.FACE_SYSTEM, styles[t], sizes[s]);
                String text = texts[(s + t) % texts.length];
                g.setFont(f);
                p.setFont(f);
                g.drawString(text, 4, y, Graphics.TOP | Graphics.LEFT);
                int cut = text.length() / 2;
                String head = text.substring(0, cut), tail = text.substring(cut);
                p.drawString(head, 4, y, Graphics.TOP | Graphics.LEFT);
                p.drawString(tail, 4 + f.stringWidth(head), y, Graphics.TOP | Graphics.LEFT);
                System.out.println("== " + s + " " + t + " " + f.getHeight() + " "
                                   + f.stringWidth(text) + " " + inkColumns(g, y, f.getHeight())
                                   + " " + sameRows(whole, pieces, y, f.getHeight()));
                y += f.getHeight() + 2;
            }
        }
        int[] rgb = new int[W * H];
        g.getRGBPixels(0, 0, W, H, rgb, 0, W * 4);
        picture(W, H, rgb);
        System.out.println("== end");
    }
}
