package bench;

import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;

// The frames the benchmark times: 64 masked 16 x 16 sprites and 8 short strings over a
// cleared 240 x 320 target, the same without the clear, and a full-screen scene of 300 tiles.
// Prints the best of a few rounds of each in microseconds, timed here, beside the best of the
// rounds of the same frames from C that follow them.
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

    // One round of the same frames drawn by the same engine calls from C: its processor time.
    static native long cRound(int kind, int frames);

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

    // The best of a few rounds, each followed by a round of the same frames from C, so that both
    // sides meet the same machine: {Jlet, C} in microseconds.
    static long[] best(int kind, int frames, Graphics g, Image sprite) {
        long[] best = {0x7FFFFFFFFFFFFFFFL, 0x7FFFFFFFFFFFFFFFL};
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
            best[0] = t < best[0] ? t : best[0];
            long c = cRound(kind, frames);
            best[1] = c < best[1] ? c : best[1];
        }
        return best;
    }

    static void report(String name, int kind, int frames, Graphics g, Image sprite) {
        long[] b = best(kind, frames, g, sprite);
        System.out.println(name + " " + frames + " " + b[0] + " " + b[1]);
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
        report("scene", 0, frames, g, sprite);
        report("sprites", 1, frames, g, sprite);
        report("tiles", 2, frames, g, sprite);
    }
}
