package org.kwis.msp.lcdui;

import com.tolven.javax.microedition.io.resource;
import java.io.IOException;

// An image of display pixels, decoded from PNG, GIF, BMP, SIS or SAF data, or made blank and
// mutable to be drawn into. Animated images (GIF, animated BMP, SAF) hold their source data and
// decode one frame at a time into the same pixels.
public class Image {
    static final int MUTABLE_MASK = 1;
    static final int ANIMATED_MASK = 2;

    // The natives read and write these by position: keep their order.
    int w;
    int h;
    int mask;
    byte[] imgData; // display pixels, rows bpl bytes apart
    int bpl;
    byte[] imgMask; // 1-bit mask (a set bit is opaque), rows mbpl bytes apart, or null
    int mbpl;
    int delay; // display time of the current frame in ms
    int loopcount;
    byte[] imgSrc; // the encoded image while frames remain
    byte[] scratch; // the decoder's state between frames

    // The animations being played, served by one reader thread.
    static final Object lock = new Object();
    static ImageElement playing;
    static ImageReader reader;

    Image() {
    }

    // Called by the launcher before a Jlet starts; running it initialises the class.
    static void initialize() {
    }

    public static Image createImage(byte[] imageData, int imageOffset, int imageLength) {
        Image img = new Image();
        try {
            createImageBasic(imageData, imageOffset, imageLength, img);
        } catch (IllegalArgumentException e) {
            if (!createImageExt(imageData, imageOffset, imageLength, img)) {
                throw e;
            }
        }
        return img;
    }

    // An image decoded from a member of the program's archive (or a built-in image). The name
    // is the member's full name, with or without a leading '/'.
    public static Image createImage(String name) throws IOException {
        if (name.length() > 0 && name.charAt(0) == '/') {
            name = name.substring(1);
        }
        byte[] data = resource.getResource(name);
        if (data == null) {
            throw new IOException(name);
        }
        return createImage(data, 0, data.length);
    }

    // A mutable image of the given size, black until drawn into.
    public static Image createImage(int width, int height) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException();
        }
        Image img = new Image();
        createImage2(width, height, img);
        img.mask = MUTABLE_MASK;
        return img;
    }

    // An immutable image with the pixels of source (source itself when it is immutable).
    public static Image createImage(Image source) {
        if (!source.isMutable()) {
            return source;
        }
        Image img = new Image();
        createImage1(source.imgData, source.w, source.h, img);
        return img;
    }

    public Graphics getGraphics() {
        if (!isMutable()) {
            throw new IllegalStateException("immutable image");
        }
        return new Graphics(this, 0, 0, w, h);
    }

    public int getWidth() {
        return w;
    }

    public int getHeight() {
        return h;
    }

    public boolean isMutable() {
        return (mask & MUTABLE_MASK) != 0;
    }

    // True while further frames remain to be decoded.
    public boolean isAnimated() {
        return (mask & ANIMATED_MASK) != 0;
    }

    // How long the current frame is shown, in ms.
    public int getDelay() {
        return delay;
    }

    // The loop count the image data gives; -1 when it gives none.
    public int getLoopCount() {
        return loopcount;
    }

    // Decodes the next frame into this image: 0 when more frames follow, 1 when the animation
    // has ended with it (or the image is not animated), negative when it could not be decoded.
    public int nextFrame() {
        if (!isAnimated()) {
            return 1;
        }
        int status = decodeNextImageBasic();
        if (status == -2) {
            status = decodeNextImageExt();
        }
        return status;
    }

    // Steps the animation with the delays of its frames, telling observer after each frame,
    // until it ends or stop() is called. A still image does nothing.
    public void play(ImageObserver observer) {
        if (!isAnimated()) {
            return;
        }
        synchronized (lock) {
            unlinkImage(this);
            ImageElement e = new ImageElement(this, observer, programId(),
                                              System.currentTimeMillis() + delay);
            e.next = playing;
            playing = e;
            wakeReader();
        }
    }

    public void stop() {
        synchronized (lock) {
            unlinkImage(this);
            lock.notifyAll();
        }
    }

    // Stops the animations that the program id started (it has ended).
    static void removeAllImage(int id) {
        synchronized (lock) {
            ImageElement previous = null;
            for (ImageElement e = playing; e != null; e = e.next) {
                if (e.id == id) {
                    if (previous == null) {
                        playing = e.next;
                    } else {
                        previous.next = e.next;
                    }
                } else {
                    previous = e;
                }
            }
            if (playing != null) {
                // The reader may have belonged to the program that ended.
                wakeReader();
            }
        }
    }

    private static int programId() {
        return -1;
    }

    // With lock held: a reader that is alive serves the list, else a new one.
    private static void wakeReader() {
        if (reader == null || !reader.isAlive()) {
            reader = new ImageReader();
            reader.start();
        } else {
            lock.notifyAll();
        }
    }

    static ImageElement firstDue() {
        ImageElement first = playing;
        for (ImageElement e = playing; e != null; e = e.next) {
            if (e.due < first.due) {
                first = e;
            }
        }
        return first;
    }

    static boolean isPlaying(ImageElement element) {
        for (ImageElement e = playing; e != null; e = e.next) {
            if (e == element) {
                return true;
            }
        }
        return false;
    }

    static void unlink(ImageElement element) {
        if (playing == element) {
            playing = element.next;
            return;
        }
        for (ImageElement e = playing; e != null; e = e.next) {
            if (e.next == element) {
                e.next = element.next;
                return;
            }
        }
    }

    private static void unlinkImage(Image img) {
        for (ImageElement e = playing; e != null; e = e.next) {
            if (e.img == img) {
                unlink(e);
                return;
            }
        }
    }

    private static native void createImageBasic(byte[] data, int offset, int length, Image img);

    // Further decoders; none here.
    private static native boolean createImageExt(byte[] data, int offset, int length, Image img);

    // A copy of h rows of display pixels.
    private static native void createImage1(byte[] pixels, int width, int height, Image img);

    // A blank image.
    private static native void createImage2(int width, int height, Image img);

    private native int decodeNextImageBasic();

    private native int decodeNextImageExt();
}
