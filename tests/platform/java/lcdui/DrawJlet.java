package lcdui;

import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;

// Paints the drawing table's scene (DrawCases) on its card, then draws the same scene into a
// mutable image of the screen's size and compares the two through getRGBPixels. With the
// argument "test" it hands the pixels and encodeImage of a screen area to the test and ends;
// otherwise it stays on the screen for a window grab.
public class DrawJlet extends Jlet implements JletEventListener {
    static final int AREA_X = 13;
    static final int AREA_Y = 21;
    static final int AREA_W = 101; // rows of the BMP are padded
    static final int AREA_H = 47;

    // The image's pixels, the screen's, and the BMP of the screen area with that area's pixels.
    static native void drawn(int[] image, int[] screen, byte[] bmp, int[] area);

    boolean test;
    Graphics screen;
    String screenNotes;
    boolean compared;

    protected void startApp(String[] args) {
        test = args.length > 1 && args[1].equals("test");
        Display display = Display.getDefaultDisplay();
        display.addJletEventListener(this);
        display.pushCard(new Card() {
            public void paint(Graphics g) {
                screenNotes = DrawCases.scene(g);
                screen = g;
                int[] next = {EventQueue.USER_EVENT, 0, 0, 0};
                getEventQueue().postEvent(next);
            }
        });
    }

    protected void destroyApp(boolean unconditional) {
    }

    // After the paint, on the main thread.
    public void notifyEvent(int type, int p1, int p2) {
        if (type != EventQueue.USER_EVENT || compared) {
            return;
        }
        compared = true;
        int w = Display.getDefaultDisplay().getWidth();
        int h = Display.getDefaultDisplay().getHeight();
        Image img = Image.createImage(w, h);
        String imageNotes = DrawCases.scene(img.getGraphics());
        // Row by row: a handset heap holds the image but not two copies of the screen's words.
        Graphics ig = img.getGraphics();
        int[] shownRow = new int[w];
        int[] expectedRow = new int[w];
        int differing = 0;
        screen.reset();
        for (int y = 0; y < h; y++) {
            screen.getRGBPixels(0, y, w, 1, shownRow, 0, 4 * w);
            ig.getRGBPixels(0, y, w, 1, expectedRow, 0, 4 * w);
            for (int x = 0; x < w; x++) {
                if (shownRow[x] != expectedRow[x]) {
                    differing++;
                }
            }
        }
        System.out.println("notes equal " + screenNotes.equals(imageNotes));
        System.out.println("pixels differing " + differing);
        if (!test) {
            System.out.println("== drawn");
            return;
        }
        System.out.print(screenNotes);
        int[] expected = new int[w * h];
        int[] shown = new int[w * h];
        ig.getRGBPixels(0, 0, w, h, expected, 0, 4 * w);
        screen.getRGBPixels(0, 0, w, h, shown, 0, 4 * w);
        byte[] bmp = screen.encodeImage(AREA_X, AREA_Y, AREA_W, AREA_H);
        int[] area = new int[AREA_W * AREA_H];
        screen.getRGBPixels(AREA_X, AREA_Y, AREA_W, AREA_H, area, 0, 4 * AREA_W);
        drawn(expected, shown, bmp, area);
        notifyDestroyed();
    }
}
