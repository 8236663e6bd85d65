package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.Graphics;

// The root of a Jlet's components, over the whole screen on a ProxyCard of the Jlet's
// display. Its children stand one below the other at their preferred heights; forms share
// what is left. Popups and dialogs lie over them, and those that listen get the keys first.
public class ShellComponent extends ContainerComponent {
    final ProxyCard card;
    private boolean shown;
    private Component[] popups = new Component[2];
    private int popupCount;
    private GrabKeyListener[] grabs = new GrabKeyListener[2];
    private int grabCount;

    public ShellComponent() {
        card = new ProxyCard(this);
        w = card.getWidth();
        h = card.getHeight();
    }

    public ProxyCard getCard() {
        return card;
    }

    public Display getDisplay() {
        return card.getDisplay();
    }

    // Puts the shell's card on top of the display's stack.
    public void show() {
        layout();
        card.getDisplay().pushCard(card);
    }

    public void hide() {
        card.getDisplay().removeCard(card);
    }

    public boolean isShown() {
        return shown;
    }

    void shownChanged(boolean shown) {
        this.shown = shown;
        showNotify(shown);
        for (int i = 0; i < popupCount; i++) {
            popups[i].showNotify(shown);
        }
    }

    boolean childHasFocus(Component c) {
        if (!shown) {
            return false;
        }
        for (int i = 0; i < popupCount; i++) {
            if (popups[i] == c) {
                return true;
            }
        }
        // a popup or dialog that takes the keys has the focus mark too
        return focused == c && grabCount == 0;
    }

    public boolean hasFocus() {
        return shown;
    }

    public void setFocus() {
    }

    public void layout() {
        int fixed = 0;
        int forms = 0;
        for (int i = 0; i < count; i++) {
            Component c = children[i];
            if (!c.visible) {
                continue;
            }
            if (c instanceof FormComponent) {
                forms++;
            } else {
                fixed += c.getPreferredHeight();
            }
        }
        int rest = Math.max(0, h - fixed);
        int top = 0;
        for (int i = 0; i < count; i++) {
            Component c = children[i];
            if (!c.visible) {
                continue;
            }
            int height;
            if (c instanceof FormComponent) {
                height = rest / forms;
                rest -= height;
                forms--;
            } else {
                height = c.getPreferredHeight();
            }
            c.place(0, top, w, height);
            top += height;
        }
    }

    // Lays c over the shell's components at the bounds it has (shell coordinates); when it
    // is a GrabKeyListener it gets the keys first until it is taken away.
    public void addPopup(Component c) {
        if (c == null) {
            throw new NullPointerException("popup is null");
        }
        if (c.parent != null) {
            throw new IllegalArgumentException("component has a parent");
        }
        if (popupCount == popups.length) {
            Component[] grown = new Component[2 * popupCount];
            System.arraycopy(popups, 0, grown, 0, popupCount);
            popups = grown;
        }
        popups[popupCount++] = c;
        c.parent = this;
        if (c instanceof GrabKeyListener) {
            addGrabKeyListener((GrabKeyListener) c);
        }
        c.repaint();
        if (shown) {
            c.showNotify(true);
        }
    }

    public void removePopup(Component c) {
        for (int i = 0; i < popupCount; i++) {
            if (popups[i] == c) {
                c.repaint();
                System.arraycopy(popups, i + 1, popups, i, popupCount - i - 1);
                popups[--popupCount] = null;
                if (c instanceof GrabKeyListener) {
                    removeGrabKeyListener((GrabKeyListener) c);
                }
                c.parent = null;
                if (shown) {
                    c.showNotify(false);
                }
                return;
            }
        }
    }

    public boolean hasPopup(Component c) {
        for (int i = 0; i < popupCount; i++) {
            if (popups[i] == c) {
                return true;
            }
        }
        return false;
    }

    // The listener gets the shell's keys before anything else; the last one added first.
    public void addGrabKeyListener(GrabKeyListener listener) {
        if (listener == null) {
            throw new NullPointerException("listener is null");
        }
        if (grabCount == grabs.length) {
            GrabKeyListener[] grown = new GrabKeyListener[2 * grabCount];
            System.arraycopy(grabs, 0, grown, 0, grabCount);
            grabs = grown;
        }
        grabs[grabCount++] = listener;
    }

    public void removeGrabKeyListener(GrabKeyListener listener) {
        for (int i = grabCount - 1; i >= 0; i--) {
            if (grabs[i] == listener) {
                System.arraycopy(grabs, i + 1, grabs, i, grabCount - i - 1);
                grabs[--grabCount] = null;
                return;
            }
        }
    }

    // The grabbing listeners from the last added; then the focused path and UP and DOWN;
    // then the children that take no focus (the command bar's soft keys).
    public boolean keyNotify(int type, int key) {
        for (int i = grabCount - 1; i >= 0; i--) {
            if (i < grabCount && grabs[i].grabKeyNotify(type, key)) {
                return true;
            }
        }
        if (super.keyNotify(type, key)) {
            return true;
        }
        for (int i = 0; i < count; i++) {
            Component c = children[i];
            if (c != focused && c.visible && c.enabled && !c.isFocusable()
                && c.keyNotify(type, key)) {
                return true;
            }
        }
        return false;
    }

    public boolean pointerNotify(int type, int px, int py) {
        for (int i = popupCount - 1; i >= 0; i--) {
            Component c = popups[i];
            if (px >= c.x && py >= c.y && px < c.x + c.w && py < c.y + c.h) {
                return c.pointerNotify(type, px - c.x, py - c.y);
            }
            if (c instanceof GrabKeyListener) {
                return false;
            }
        }
        return super.pointerNotify(type, px, py);
    }

    public void paint(Graphics g) {
        super.paint(g);
        for (int i = 0; i < popupCount; i++) {
            paintChild(g, popups[i]);
        }
    }
}
