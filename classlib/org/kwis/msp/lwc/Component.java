package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// A lightweight component: a rectangle of its parent that paints itself on the card of its
// shell and may take the focus and keys. Coordinates are the parent's; painting happens only
// in the card's paint, on the Jlet's main thread, after a repaint of the area asked for it.
public abstract class Component {
    int x;
    int y;
    int w;
    int h;
    ContainerComponent parent;
    boolean visible = true;
    boolean enabled = true;
    boolean focusable;
    private Decorator decorator;
    private Font font;
    private int preferredW = -1;
    private int preferredH = -1;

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

    public void setLocation(int x, int y) {
        setBounds(x, y, w, h);
    }

    public void setSize(int width, int height) {
        setBounds(x, y, width, height);
    }

    public void setBounds(int x, int y, int width, int height) {
        if (width < 0 || height < 0) {
            throw new IllegalArgumentException("negative size");
        }
        if (x == this.x && y == this.y && width == w && height == h) {
            return;
        }
        repaint();
        this.x = x;
        this.y = y;
        w = width;
        h = height;
        layout();
        repaint();
    }

    // Where the parent's layout puts it: no repaint, the parent repaints as a whole.
    void place(int x, int y, int width, int height) {
        boolean resized = width != w || height != h;
        this.x = x;
        this.y = y;
        w = width;
        h = height;
        if (resized) {
            layout();
        }
    }

    // The size the component asks its parent for: what setPreferredSize gave, else what its
    // content needs.
    public int getPreferredWidth() {
        if (preferredW >= 0) {
            return preferredW;
        }
        return contentWidth() + 2 * getDecorator().getInset(this);
    }

    public int getPreferredHeight() {
        if (preferredH >= 0) {
            return preferredH;
        }
        return contentHeight() + 2 * getDecorator().getInset(this);
    }

    // -1 leaves a side to the content.
    public void setPreferredSize(int width, int height) {
        preferredW = width;
        preferredH = height;
        relayoutParent();
    }

    // The size the content needs, insets excluded.
    protected int contentWidth() {
        return 0;
    }

    protected int contentHeight() {
        return 0;
    }

    // Places the children (containers); called when the size changes.
    public void layout() {
    }

    void relayoutParent() {
        if (parent != null) {
            parent.layout();
            parent.repaint();
        }
    }

    public boolean isVisible() {
        return visible;
    }

    public void setVisible(boolean visible) {
        if (this.visible != visible) {
            if (!visible && parent != null && parent.getFocusedComponent() == this) {
                parent.moveFocusFrom(this);
            }
            repaint();
            this.visible = visible;
            relayoutParent();
        }
    }

    public boolean isEnabled() {
        return enabled;
    }

    public void setEnabled(boolean enabled) {
        this.enabled = enabled;
        repaint();
    }

    // Whether UP and DOWN of its container stop at it.
    public boolean isFocusable() {
        return focusable && visible && enabled;
    }

    public void setFocusable(boolean focusable) {
        this.focusable = focusable;
    }

    // The component is on the focused path from its shell down, and the shell is shown.
    public boolean hasFocus() {
        return parent != null && parent.childHasFocus(this);
    }

    // Makes the component its container's focused one (and the container its parent's).
    public void setFocus() {
        if (parent != null) {
            parent.setFocusedComponent(this);
            parent.setFocus();
        }
    }

    // Told when the component gains or loses the focus.
    protected void focusNotify(boolean gained) {
        repaint();
    }

    public ContainerComponent getParent() {
        return parent;
    }

    // The shell the component is in; null while it is in none.
    public ShellComponent getShellComponent() {
        Component c = this;
        while (c.parent != null) {
            c = c.parent;
        }
        return c instanceof ShellComponent ? (ShellComponent) c : null;
    }

    public Decorator getDecorator() {
        return decorator != null ? decorator : Decorator.getDefaultDecorator();
    }

    public void setDecorator(Decorator decorator) {
        this.decorator = decorator;
        relayoutParent();
    }

    public Font getFont() {
        return font != null ? font : getDecorator().getFont();
    }

    public void setFont(Font font) {
        this.font = font;
        relayoutParent();
    }

    // Boxes (buttons, fields, combos) get a frame from the decorator.
    protected boolean hasBorder() {
        return false;
    }

    // Paints the component at (0, 0) of g: background, content inside the insets, frame and,
    // with the focus, the focus mark.
    public void paint(Graphics g) {
        Decorator d = getDecorator();
        d.paintBackground(this, g);
        int inset = d.getInset(this);
        int cx = g.getClipX();
        int cy = g.getClipY();
        int cw = g.getClipWidth();
        int ch = g.getClipHeight();
        g.translate(inset, inset);
        g.clipRect(0, 0, w - 2 * inset, h - 2 * inset);
        paintContent(g);
        g.translate(-inset, -inset);
        g.setClip(cx, cy, cw, ch);
        d.paintBorder(this, g);
        if (hasFocus()) {
            d.paintFocus(this, g);
        }
    }

    // Paints what is inside the insets, at (0, 0) of g.
    protected void paintContent(Graphics g) {
    }

    // Paints c at its place in g's coordinates, clipped to it; nothing when it lies outside the
    // clip.
    static void paintChild(Graphics g, Component c) {
        if (!c.visible || c.w <= 0 || c.h <= 0) {
            return;
        }
        int cx = g.getClipX();
        int cy = g.getClipY();
        int cw = g.getClipWidth();
        int ch = g.getClipHeight();
        if (c.x >= cx + cw || c.y >= cy + ch || c.x + c.w <= cx || c.y + c.h <= cy) {
            return;
        }
        g.translate(c.x, c.y);
        g.clipRect(0, 0, c.w, c.h);
        c.paint(g);
        g.translate(-c.x, -c.y);
        g.setClip(cx, cy, cw, ch);
    }

    // A key (type and code as EventQueue gives them); true when the component used it.
    public boolean keyNotify(int type, int key) {
        return false;
    }

    // A pointer event at (x, y) of the component.
    public boolean pointerNotify(int type, int x, int y) {
        return false;
    }

    // Told when its shell's card goes on the display's stack (true) and comes off (false).
    public void showNotify(boolean shown) {
    }

    // Whether the shell of the component is on the display.
    public boolean isShown() {
        ShellComponent shell = getShellComponent();
        return visible && shell != null && shell.isShown();
    }

    public void repaint() {
        repaint(0, 0, w, h);
    }

    // Asks for the area (component coordinates) to be painted, cut to the component and each
    // container on the way up to its shell's card.
    public void repaint(int x, int y, int width, int height) {
        Component c = this;
        while (true) {
            if (!c.visible) {
                return;
            }
            int x2 = Math.min(x + width, c.w);
            int y2 = Math.min(y + height, c.h);
            x = Math.max(x, 0);
            y = Math.max(y, 0);
            width = x2 - x;
            height = y2 - y;
            if (width <= 0 || height <= 0) {
                return;
            }
            if (c.parent == null) {
                break;
            }
            x += c.x;
            y += c.y;
            c = c.parent;
        }
        if (c instanceof ShellComponent) {
            ((ShellComponent) c).card.repaint(x + c.x, y + c.y, width, height);
        }
    }

    static boolean pressed(int type) {
        return type == EventQueue.KEY_PRESSED || type == EventQueue.KEY_REPEATED;
    }
}
