package lcdui;

import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;

// encodeImage of an area with an odd width (rows padded) and of an area that leaves the
// target; the test opens the files with ImageMagick and compares them with getRGBPixels.
public class Encode {
    static native void file(String name, byte[] bmp, int w, int h, int[] rgb);

    public static void main(String[] args) {
        Image img = Art.blank(20, 10);
        Graphics g = img.getGraphics();
        for (int i = 0; i < 10; i++) {
            g.setColor((i * 25) << 16 | (255 - i * 25) << 8 | (i * 97 & 0xFF));
            g.fillRect(i * 2, 0, 2, 10 - i);
        }
        g.setColor(0);
        g.drawLine(0, 9, 19, 0);
        g.translate(5, 5); // encodeImage ignores the translation
        int[] rgb = new int[13 * 7];
        img.getGraphics().getRGBPixels(2, 1, 13, 7, rgb, 0, 13 * 4);
        file("odd", g.encodeImage(2, 1, 13, 7), 13, 7, rgb);
        rgb = new int[4 * 3];
        img.getGraphics().getRGBPixels(16, 7, 4, 3, rgb, 0, 16);
        file("cut", g.encodeImage(16, 7, 9, 9), 4, 3, rgb);
        System.out.println("== end");
    }
}
