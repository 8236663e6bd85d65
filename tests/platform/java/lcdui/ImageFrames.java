package lcdui;

import java.io.IOException;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;

// Decodes the images the test names with Image.createImage, from the bytes the test gives or,
// where it gives none, from the program's archive, and steps their frames with nextFrame,
// handing every frame back to the test as drawn over black and over white.
public class ImageFrames {
    static final int MAX_FRAMES = 8;

    // The next image to decode, or null; its bytes.
    static native String next();

    // The image's bytes, or null to read it from the archive.
    static native byte[] bytes(String name);

    static native void frame(String name, int index, int status, int delay, int loopCount, int w,
                             int h, int[] overBlack, int[] overWhite);

    static native void failed(String name, String why);

    static int[] drawnOver(Image img, int background) {
        int w = img.getWidth(), h = img.getHeight();
        Image canvas = Image.createImage(w, h);
        Graphics g = canvas.getGraphics();
        g.setColor(background);
        g.fillRect(0, 0, w, h);
        g.drawImage(img, 0, 0, Graphics.TOP | Graphics.LEFT);
        int[] rgb = new int[w * h];
        g.getRGBPixels(0, 0, w, h, rgb, 0, 4 * w);
        return rgb;
    }

    static void report(String name, int index, int status, Image img) {
        frame(name, index, status, img.getDelay(), img.getLoopCount(), img.getWidth(),
              img.getHeight(), drawnOver(img, 0), drawnOver(img, 0xFFFFFF));
    }

    public static void main(String[] args) {
        String name;
        while ((name = next()) != null) {
            byte[] data = bytes(name);
            Image img;
            try {
                img = data != null ? Image.createImage(data, 0, data.length)
                                   : Image.createImage(name);
            } catch (IOException e) {
                failed(name, "IOException");
                continue;
            } catch (IllegalArgumentException e) {
                failed(name, "IllegalArgumentException");
                continue;
            } catch (OutOfMemoryError e) {
                failed(name, "OutOfMemoryError");
                continue;
            }
            report(name, 0, 0, img);
            for (int i = 1; i < MAX_FRAMES && img.isAnimated(); i++) {
                // The decoder's state must come through a collection, which moves bodies.
                System.gc();
                int status = img.nextFrame();
                report(name, i, status, img);
            }
        }
        System.out.println("== end");
    }
}
