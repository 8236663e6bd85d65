package org.kwis.msp.lcdui;

// One screen of a Jlet on its display's stack of cards. The top card gets the keys first;
// a transparent card lets the cards below show through.
public abstract class Card {
    // Keep this order: the fields are read by position.
    int x;
    int y;
    int w;
    int h;
    boolean bTrans;
    boolean bMaxSize;
    Display display;
    boolean bShow; // on the stack

    // A card over the whole screen of the calling program's display.
    public Card() {
        this(Display.getDefaultDisplay());
    }

    public Card(Display display) {
        if (display == null) {
            throw new NullPointerException("Display is null");
        }
        this.display = display;
        w = display.getWidth();
        h = display.getHeight();
        bMaxSize = true;
    }

    public Card(Display display, int x, int y, int w, int h) {
        if (display == null) {
            throw new NullPointerException("Display is null");
        }
        this.display = display;
        setBounds(x, y, w, h);
    }

    public void setBounds(int x, int y, int w, int h) {
        if (w < 0 || h < 0) {
            throw new IllegalArgumentException("negative size");
        }
        boolean shown = bShow;
        if (shown) {
            repaint();
        }
        this.x = x;
        this.y = y;
        this.w = w;
        this.h = h;
        bMaxSize = x == 0 && y == 0 && w == display.getWidth() && h == display.getHeight();
        if (shown) {
            repaint();
        }
    }

    public int getX() {
        return x;
    }

    public int getY() {
        return y;
    }

    public int getWidth() {
        return w;
    }

    public int getHeight() {
        return h;
    }

    public Display getDisplay() {
        return display;
    }

    public boolean isShown() {
        return bShow;
    }

    public boolean isTransparent() {
        return bTrans;
    }

    public void setTransparent(boolean transparent) {
        bTrans = transparent;
    }

    // Paints the card; g is translated to the card and clipped to what must be painted.
    public abstract void paint(Graphics g);

    // True when the card consumed the key.
    public boolean keyNotify(int type, int key) {
        return false;
    }

    public boolean pointerNotify(int type, int x, int y) {
        return false;
    }

    // Told when the card goes on the stack (true) and comes off it (false).
    public void showNotify(boolean shown) {
    }

    // Repaints an area of the card (card coordinates), cut to the card.
    public void repaint(int x, int y, int w, int h) {
        if (x < 0) {
            w += x;
            x = 0;
        }
        if (y < 0) {
            h += y;
            y = 0;
        }
        if (w > this.w - x) {
            w = this.w - x;
        }
        if (h > this.h - y) {
            h = this.h - y;
        }
        if (w <= 0 || h <= 0) {
            return;
        }
        if (bShow) {
            display.repaint(this.x + x, this.y + y, w, h);
        }
    }

    public void repaint() {
        repaint(0, 0, w, h);
    }

    public void serviceRepaints() {
        display.serviceRepaints();
    }
}
