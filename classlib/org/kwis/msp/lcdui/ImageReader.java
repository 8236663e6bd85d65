package org.kwis.msp.lcdui;

// The thread that plays animations: it decodes the next frame of each playing image once the
// current frame's delay is over, and tells the image's observer. It ends when nothing plays.
final class ImageReader extends Thread {
    // A frame without a delay of its own still shows this long, so that playing never spins.
    private static final int MIN_DELAY = 10;

    public void run() {
        while (true) {
            ImageElement e;
            synchronized (Image.lock) {
                if (Image.reader != this) {
                    return;
                }
                e = Image.firstDue();
                if (e == null) {
                    Image.reader = null;
                    return;
                }
                long wait = e.due - System.currentTimeMillis();
                if (wait > 0) {
                    try {
                        Image.lock.wait(wait);
                    } catch (InterruptedException ignored) {
                    }
                    continue;
                }
            }
            int status = e.img.nextFrame();
            synchronized (Image.lock) {
                if (!Image.isPlaying(e)) {
                    continue; // stopped while its frame was decoded
                }
                if (status == 0) {
                    int delay = e.img.delay;
                    e.due = System.currentTimeMillis() + (delay > MIN_DELAY ? delay : MIN_DELAY);
                } else {
                    Image.unlink(e);
                }
            }
            if (e.observer != null) {
                try {
                    e.observer.imageUpdate(e.img, status);
                } catch (RuntimeException ignored) {
                    // one observer's fault must not stop the other animations
                }
            }
        }
    }
}
