package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;
import org.kwis.msp.lcdui.ImageObserver;

// An image, centred. An animated one plays while the component is shown and stops when it
// is hidden; each frame asks for a repaint.
public class ImageComponent extends Component {
    private Image image;
    private ImageObserver userObserver;
    private final ImageObserverImpl observer = new ImageObserverImpl();
    private final ImagePlayObserverImpl playObserver = new ImagePlayObserverImpl();
    private boolean playing;

    public ImageComponent(Image image) {
        this.image = image;
    }

    public Image getImage() {
        return image;
    }

    public void setImage(Image image) {
        stopPlay();
        this.image = image;
        relayoutParent();
        repaint();
        if (isShown()) {
            startPlay();
        }
    }

    // Also told about every frame of an animation the component plays.
    public void setImageObserver(ImageObserver observer) {
        userObserver = observer;
    }

    public boolean isPlaying() {
        return playing;
    }

    public void showNotify(boolean shown) {
        if (shown) {
            startPlay();
        } else {
            stopPlay();
        }
    }

    private void startPlay() {
        if (image != null && image.isAnimated() && !playing) {
            playing = true;
            image.play(playObserver);
        }
    }

    private void stopPlay() {
        if (playing) {
            playing = false;
            image.stop();
        }
    }

    protected int contentWidth() {
        return image == null ? 0 : image.getWidth();
    }

    protected int contentHeight() {
        return image == null ? 0 : image.getHeight();
    }

    protected void paintContent(Graphics g) {
        if (image != null) {
            int cw = w - 2 * Decorator.INSET;
            int ch = h - 2 * Decorator.INSET;
            g.drawImage(image, cw / 2, ch / 2, Graphics.HCENTER | Graphics.VCENTER);
        }
    }

    // Repaints the component when its image changed.
    class ImageObserverImpl implements ImageObserver {
        public void imageUpdate(Image img, int status) {
            if (img == image) {
                repaint();
            }
        }
    }

    // What Image.play tells: the frame repaints, the program's observer hears of it, and an
    // animation that ended is no longer playing.
    class ImagePlayObserverImpl implements ImageObserver {
        public void imageUpdate(Image img, int status) {
            if (img != image) {
                return;
            }
            if (status != 0) {
                playing = false;
            }
            observer.imageUpdate(img, status);
            if (userObserver != null) {
                userObserver.imageUpdate(img, status);
            }
        }
    }
}
