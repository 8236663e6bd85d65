package org.kwis.msp.lcdui;

import org.kwis.msf.core.Kernel;

// A Jlet's display: its stack of cards, the keys and pointer events it hands them, and the
// pending repaint area, painted on the Jlet's main thread when the repaint timer comes back.
public class Display {
    // Keep this order: the fields are read by position.
    Jlet ql;
    DisplayProxy dp;
    JletEventListener[] qels;
    int szListener;
    Card[] cards;
    Card keyAutoGrabCard; // the top card when the last key press came
    int szCard;
    Card dockedCard;
    Graphics g;
    int paintX1; // pending repaint area, right and bottom exclusive
    int paintY1;
    int paintX2;
    int paintY2;
    int m_w;
    int m_h;
    int orw; // repaint areas are cut to these
    int orh;
    int m_offsetX;
    int m_offsetY;
    GrabKeyElement gke;

    static class GrabKeyElement {
        GrabKeyElement next;
        int code;
        JletEventListener listener;

        GrabKeyElement(int code, JletEventListener listener, GrabKeyElement next) {
            this.code = code;
            this.listener = listener;
            this.next = next;
        }
    }

    Display(Jlet ql, DisplayProxy dp) {
        this.ql = ql;
        this.dp = dp;
        qels = new JletEventListener[4];
        cards = new Card[4];
        m_w = dp.getWidth();
        m_h = dp.getHeight();
        orw = m_w;
        orh = m_h;
        g = new Graphics(m_w, m_h);
    }

    // The display of the calling program's Jlet.
    public static Display getDefaultDisplay() {
        return DisplayProxy.getDisplay();
    }

    public int getWidth() {
        return m_w;
    }

    public int getHeight() {
        return m_h;
    }

    public boolean isColor() {
        return dp.isColor();
    }

    public int numColors() {
        return dp.numColors();
    }

    public boolean isDoubleBuffered() {
        return dp.isDoubleBuffered();
    }

    public boolean hasRepeatEvents() {
        return dp.hasRepeatEvents();
    }

    public boolean hasPointerEvents() {
        return dp.hasPointerEvents();
    }

    public boolean hasPointerMotionEvents() {
        return dp.hasPointerMotionEvents();
    }

    // The game action of a handset key code; 0 for none.
    public static native int getGameAction(int keyCode);

    // The handset key code of a game action; 0 for none.
    public static native int getKeyCode(int gameAction);

    // The key's name ("UP", "SOFT1", "5", ...) or null.
    public static native String getKeyName(int keyCode);

    public static native void where();

    public synchronized void pushCard(Card card) {
        if (card == null) {
            throw new NullPointerException("Card is null");
        }
        if (card == dockedCard || indexOf(card) >= 0) {
            return;
        }
        if (szCard == cards.length) {
            Card[] grown = new Card[2 * cards.length];
            System.arraycopy(cards, 0, grown, 0, szCard);
            cards = grown;
        }
        cards[szCard++] = card;
        card.bShow = true;
        try {
            card.showNotify(true);
        } catch (Exception e) {
            // the card is shown all the same
        }
        repaint(card.x, card.y, card.w, card.h);
    }

    // Takes the top card off the stack; null when the stack is empty.
    public synchronized Card popCard() {
        if (szCard == 0) {
            return null;
        }
        Card card = cards[szCard - 1];
        removeAt(szCard - 1);
        return card;
    }

    public synchronized void removeCard(Card card) {
        int i = indexOf(card);
        if (i >= 0) {
            removeAt(i);
        }
    }

    public synchronized void removeAllCards() {
        while (szCard > 0) {
            removeAt(szCard - 1);
        }
    }

    public synchronized Card getTopCard() {
        return szCard == 0 ? null : cards[szCard - 1];
    }

    public synchronized int getCardCount() {
        return szCard;
    }

    private int indexOf(Card card) {
        for (int i = 0; i < szCard; i++) {
            if (cards[i] == card) {
                return i;
            }
        }
        return -1;
    }

    private void removeAt(int i) {
        Card card = cards[i];
        System.arraycopy(cards, i + 1, cards, i, szCard - i - 1);
        cards[--szCard] = null;
        keyAutoGrabCard = null;
        card.bShow = false;
        try {
            card.showNotify(false);
        } catch (Exception e) {
            // the card is off the stack all the same
        }
        repaint(card.x, card.y, card.w, card.h);
    }

    public synchronized void addJletEventListener(JletEventListener listener) {
        if (listener == null) {
            throw new NullPointerException("listener is null");
        }
        if (szListener == qels.length) {
            JletEventListener[] grown = new JletEventListener[2 * qels.length];
            System.arraycopy(qels, 0, grown, 0, szListener);
            qels = grown;
        }
        qels[szListener++] = listener;
    }

    public synchronized void removeJletEventListener(JletEventListener listener) {
        for (int i = 0; i < szListener; i++) {
            if (qels[i] == listener) {
                System.arraycopy(qels, i + 1, qels, i, szListener - i - 1);
                qels[--szListener] = null;
                return;
            }
        }
    }

    // Runs r on the Jlet's main thread after the events queued before it.
    public void callSerially(Runnable r) {
        dp.callSerially(r);
    }

    // Sends the key to listener before any card sees it. Only for programs with every right
    // of the low eight bits; the key then goes to this program whichever Jlet is active.
    public void grabKey(int code, JletEventListener listener) {
        if ((Kernel.getAccessLevel() & 0xFF) != 0xFF) {
            return;
        }
        synchronized (this) {
            for (GrabKeyElement e = gke; e != null; e = e.next) {
                if (e.code == code) {
                    return;
                }
            }
            gke = new GrabKeyElement(code, listener, gke);
        }
        dp.grabKey(code);
    }

    public void ungrabKey(int code) {
        boolean found = false;
        synchronized (this) {
            GrabKeyElement prev = null;
            for (GrabKeyElement e = gke; e != null; prev = e, e = e.next) {
                if (e.code == code) {
                    if (prev == null) {
                        gke = e.next;
                    } else {
                        prev.next = e.next;
                    }
                    found = true;
                    break;
                }
            }
        }
        if (found) {
            dp.ungrabKey(code);
        }
    }

    public void keyNotify(int type, int code) {
        for (GrabKeyElement e = gke; e != null; e = e.next) {
            if (e.code == code) {
                e.listener.notifyEvent(EventQueue.KEY_EVENT, type, code);
                return;
            }
        }
        synchronized (this) {
            if (szCard > 0) {
                Card top = cards[szCard - 1];
                if (type == EventQueue.KEY_PRESSED) {
                    keyAutoGrabCard = top;
                } else if (type == EventQueue.KEY_RELEASED && top != keyAutoGrabCard) {
                    // its press went to another card
                    return;
                }
            }
        }
        Card[] stack = stackCopy();
        for (int i = stack.length - 1; i >= 0 && stack[i] != null; i--) {
            if (stack[i].keyNotify(type, code)) {
                return;
            }
        }
    }

    // The stack as it is now: handlers may push and pop while the walk goes on.
    private synchronized Card[] stackCopy() {
        Card[] stack = new Card[szCard];
        System.arraycopy(cards, 0, stack, 0, szCard);
        return stack;
    }

    public void pointerNotify(int type, int x, int y) {
        Card[] stack = stackCopy();
        for (int i = stack.length - 1; i >= 0 && stack[i] != null; i--) {
            if (stack[i].pointerNotify(type, x, y)) {
                return;
            }
        }
    }

    public void eventNotify(int type, int p1, int p2) {
        if (type == EventQueue.TIMER_EVENT && p1 == DisplayProxy.REPAINT_DISPLAY1) {
            serviceRepaints();
            return;
        }
        JletEventListener[] listeners;
        int n;
        synchronized (this) {
            n = szListener;
            listeners = new JletEventListener[n];
            System.arraycopy(qels, 0, listeners, 0, n);
        }
        for (int i = n - 1; i >= 0; i--) {
            listeners[i].notifyEvent(type, p1, p2);
        }
    }

    // Adds the area (screen coordinates) to the pending repaint and arms the repaint timer;
    // the painting follows on the Jlet's main thread. Only the active Jlet repaints.
    public synchronized void repaint(int x, int y, int w, int h) {
        if (ql != Jlet.getActiveJlet()) {
            return;
        }
        long x1 = (long) x + m_offsetX;
        long y1 = (long) y + m_offsetY;
        long x2 = x1 + w;
        long y2 = y1 + h;
        if (x1 < 0) {
            x1 = 0;
        }
        if (y1 < 0) {
            y1 = 0;
        }
        if (x2 > orw) {
            x2 = orw;
        }
        if (y2 > orh) {
            y2 = orh;
        }
        if (x1 >= x2 || y1 >= y2) {
            return;
        }
        if (paintX1 == paintX2 || paintY1 == paintY2) {
            paintX1 = (int) x1;
            paintY1 = (int) y1;
            paintX2 = (int) x2;
            paintY2 = (int) y2;
        } else {
            paintX1 = Math.min(paintX1, (int) x1);
            paintY1 = Math.min(paintY1, (int) y1);
            paintX2 = Math.max(paintX2, (int) x2);
            paintY2 = Math.max(paintY2, (int) y2);
        }
        dp.setEventTimer(DisplayProxy.REPAINT_DISPLAY1, 0);
    }

    public void repaint() {
        repaint(0, 0, m_w, m_h);
    }

    // Paints the pending area now: from the highest opaque card that covers it up to the
    // top, then flushes it to the screen.
    public void serviceRepaints() {
        Card[] stack;
        int n;
        int x1;
        int y1;
        int x2;
        int y2;
        synchronized (this) {
            if (paintX1 == paintX2 || paintY1 == paintY2) {
                return;
            }
            x1 = paintX1 - m_offsetX;
            y1 = paintY1 - m_offsetY;
            x2 = paintX2 - m_offsetX;
            y2 = paintY2 - m_offsetY;
            n = szCard;
            stack = new Card[n + 1];
            System.arraycopy(cards, 0, stack, 0, n);
            Card dock = dockedCard;
            if (dock != null && dock.x < x2 && dock.x + dock.w > x1 && dock.y < y2
                    && dock.y + dock.h > y1) {
                stack[n++] = dock;
            }
            paintX1 = paintY1 = paintX2 = paintY2 = 0;
        }
        if (n == 0) {
            return;
        }
        int start = 0;
        for (int i = n - 1; i >= 1; i--) {
            Card c = stack[i];
            if (!c.bTrans && c.x <= x1 && c.y <= y1 && c.x + c.w >= x2 && c.y + c.h >= y2) {
                start = i;
                break;
            }
        }
        for (int i = start; i < n; i++) {
            Card c = stack[i];
            int cx1 = Math.max(x1, c.x);
            int cy1 = Math.max(y1, c.y);
            int cx2 = Math.min(x2, c.x + c.w);
            int cy2 = Math.min(y2, c.y + c.h);
            if (cx1 < cx2 && cy1 < cy2) {
                g.reset();
                g.clipRect(cx1, cy1, cx2 - cx1, cy2 - cy1);
                g.translate(c.x, c.y);
                c.paint(g);
            }
        }
        if (ql == Jlet.getActiveJlet()) {
            dp.flush(x1 + m_offsetX, y1 + m_offsetY, x2 - x1, y2 - y1);
        }
    }

    // Sends the whole screen's drawn area to the window.
    public void flush() {
        if (ql == Jlet.getActiveJlet()) {
            dp.flush(m_offsetX, m_offsetY, m_w, m_h);
        }
    }
}
