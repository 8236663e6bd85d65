package bench;

import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;

// The frames the benchmark times: 64 masked 16 x 16 sprites and 8 short strings over a
// cleared 240 x 320 target, the same without the clear, and a full-screen scene of 300 tiles.
// Prints the best of a few rounds of each in microseconds, timed here.
public class Sprites {
    static final int W = 240;
    static final int H = 320;
    static final int SPRITES = 64;
    static final int STRINGS = 8;
    static final int ROUNDS = 11;

    // A 16 x 16 GIF with transparent pixels.
    static native byte[] sprite();

    // The VM thread's processor time in microseconds: other processes on the machine do not
    // count, as they do not on the C side.
    static native long cpuMicros();

    static int[] xs = new int[SPRITES];
    static int[] ys = new int[SPRITES];

    static void scene(Graphics g, Image sprite, int frame, boolean clear) {
        if (clear) {
            g.setColor(0x204060);
            g.fillRect(0, 0, W, H);
        }
        for (int i = 0; i < SPRITES; i++) {
            g.drawImage(sprite, xs[i] + (frame & 7), ys[i], Graphics.TOP | Graphics.LEFT);
        }
        g.setColor(0xFFFFFF);
        for (int j = 0; j < STRINGS; j++) {
            g.drawString("Score 12345", 4, 4 + j * 38, Graphics.TOP | Graphics.LEFT);
        }
    }

    static void tiles(Graphics g, Image sprite) {
        for (int y = 0; y < H; y += 16) {
            for (int x = 0; x < W; x += 16) {
                g.drawImage(sprite, x, y, Graphics.TOP | Graphics.LEFT);
            }
        }
    }

    static long best(int kind, int frames, Graphics g, Image sprite) {
        long best = 0x7FFFFFFFFFFFFFFFL;
        for (int r = 0; r < ROUNDS; r++) {
            long t0 = cpuMicros();
            for (int f = 0; f < frames; f++) {
                if (kind < 2) {
                    scene(g, sprite, f, kind == 0);
                } else {
                    tiles(g, sprite);
                }
            }
            long t = cpuMicros() - t0;
            best = t < best ? t : best;
        }
        return best;
    }

    public static void main(String[] args) {
        byte[] data = sprite();
        Image sprite = Image.createImage(data, 0, data.length);
        Image target = Image.createImage(W, H);
        Graphics g = target.getGraphics();
        int seed = 12345;
        for (int i = 0; i < SPRITES; i++) {
            seed = seed * 1103515245 + 12345;
            xs[i] = ((seed >>> 8) & 0xFFFF) % (W - 24);
            seed = seed * 1103515245 + 12345;
            ys[i] = ((seed >>> 8) & 0xFFFF) % (H - 16);
        }
        int frames = 2000;
        System.out.println("scene " + frames + " " + best(0, frames, g, sprite));
        System.out.println("sprites " + frames + " " + best(1, frames, g, sprite));
        System.out.println("tiles " + frames + " " + best(2, frames, g, sprite));
    }
}
