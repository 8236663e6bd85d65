package lcdui;

import org.kwis.msp.lcdui.Image;
import org.kwis.msp.lcdui.ImageObserver;

// Plays an animation with Image.play and prints when each frame arrived, counted from the
// start of play (ms), with its status; then plays an endless one and stops it.
public class Play implements ImageObserver {
    static native byte[] once();

    static native byte[] forever();

    long start;
    int updates;
    boolean done;
    StringBuffer log = new StringBuffer();

    public synchronized void imageUpdate(Image img, int status) {
        updates++;
        log.append(System.currentTimeMillis() - start).append(' ').append(status).append(' ')
           .append(img.getDelay()).append('\n');
        if (status != 0) {
            done = true;
        }
        notifyAll();
    }

    synchronized void waitFor(int count) throws InterruptedException {
        long until = System.currentTimeMillis() + 5000;
        while (!done && updates < count && System.currentTimeMillis() < until) {
            wait(50);
        }
    }

    public static void main(String[] args) throws InterruptedException {
        byte[] data = once();
        Image img = Image.createImage(data, 0, data.length);
        Play p = new Play();
        p.start = System.currentTimeMillis();
        System.out.println("== first delay " + img.getDelay());
        img.play(p);
        p.waitFor(100);
        System.out.println("== once");
        System.out.print(p.log.toString());
        System.out.println("== animated after " + img.isAnimated());

        data = forever();
        img = Image.createImage(data, 0, data.length);
        Play q = new Play();
        q.start = System.currentTimeMillis();
        img.play(q);
        q.waitFor(2);
        img.stop();
        int seen = q.updates;
        Thread.sleep(600);
        System.out.println("== stopped " + seen + " " + (q.updates - seen));
        System.out.println("== end");
    }
}
