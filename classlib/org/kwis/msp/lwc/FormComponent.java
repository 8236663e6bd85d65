package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;

// Components one below the other at their preferred heights across the form's width. The
// focused one is scrolled into view; past the last focusable one, DOWN scrolls on to the
// bottom (and UP to the top before the first). A scrollbar shows when the content is taller
// than the form.
public class FormComponent extends ContainerComponent {
    static final int SCROLLBAR_WIDTH = 4;
    private final ScrollbarComponent scrollbar = new ScrollbarComponent();

    public FormComponent() {
        scrollbar.parent = this;
    }

    public void layout() {
        int total = columnHeight();
        boolean bar = total > h;
        layoutColumn(bar ? w - SCROLLBAR_WIDTH : w);
        scrollbar.setValues(scrollY, h, total);
        scrollbar.visible = bar;
        scrollbar.place(w - SCROLLBAR_WIDTH, 0, SCROLLBAR_WIDTH, h);
    }

    public ScrollbarComponent getScrollbar() {
        return scrollbar;
    }

    // How far the content is scrolled up.
    public int getScrollPosition() {
        return scrollY;
    }

    public void setScrollPosition(int offset) {
        scrollTo(offset);
    }

    boolean scrollIntoView(Component c) {
        return scrollColumnIntoView(c);
    }

    public boolean keyNotify(int type, int key) {
        if (super.keyNotify(type, key)) {
            return true;
        }
        if (pressed(type)) {
            int step = getFont().getHeight();
            if (key == EventQueue.KEY_DOWN) {
                return scrollTo(scrollY + step);
            }
            if (key == EventQueue.KEY_UP) {
                return scrollTo(scrollY - step);
            }
        }
        return false;
    }

    public void paint(Graphics g) {
        super.paint(g);
        paintChild(g, scrollbar);
    }
}
