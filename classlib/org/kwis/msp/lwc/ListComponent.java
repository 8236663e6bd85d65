package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;

// A list of ListItemComponents, a number of rows tall, that scrolls its selection into view.
// UP and DOWN move the selection (its change listener gets the new index as an Integer) and
// leave the list at its ends; SELECT picks the selected entry (its action listener gets it).
public class ListComponent extends ContainerComponent {
    private int rows;
    private ActionListener actionListener;
    private ChangeListener changeListener;

    public ListComponent() {
        this(4);
    }

    // rows: how many entries show at once.
    public ListComponent(int rows) {
        this.rows = Math.max(1, rows);
    }

    public ListComponent(String[] entries, int rows) {
        this(rows);
        for (int i = 0; entries != null && i < entries.length; i++) {
            addComponent(new ListItemComponent(entries[i]));
        }
    }

    public void addComponent(Component c) {
        if (!(c instanceof ListItemComponent)) {
            throw new IllegalArgumentException("not a list item");
        }
        super.addComponent(c);
    }

    public void insertComponent(Component c, int index) {
        if (!(c instanceof ListItemComponent)) {
            throw new IllegalArgumentException("not a list item");
        }
        super.insertComponent(c, index);
    }

    public void addItem(String text) {
        addComponent(new ListItemComponent(text));
    }

    public ListItemComponent getItem(int index) {
        return (ListItemComponent) getComponent(index);
    }

    public int getRows() {
        return rows;
    }

    public void setRows(int rows) {
        this.rows = Math.max(1, rows);
        relayoutParent();
    }

    // -1 while the list is empty.
    public int getSelectedIndex() {
        return focused == null ? -1 : indexOf(focused);
    }

    // Selects an entry as the program wants it; no listener is told.
    public void setSelectedIndex(int index) {
        Component c = getComponent(index);
        Component old = focused;
        setFocusedComponent(c);
        if (old != null) {
            old.repaint();
        }
    }

    public ListItemComponent getSelectedItem() {
        return (ListItemComponent) focused;
    }

    public void setActionListener(ActionListener listener) {
        actionListener = listener;
    }

    public void setChangeListener(ChangeListener listener) {
        changeListener = listener;
    }

    protected boolean hasBorder() {
        return true;
    }

    public boolean keyNotify(int type, int key) {
        if (type == EventQueue.KEY_PRESSED && key == EventQueue.KEY_SELECT) {
            if (focused == null) {
                return false;
            }
            if (actionListener != null) {
                actionListener.action(this, focused);
            }
            return true;
        }
        Component old = focused;
        if (!super.keyNotify(type, key)) {
            return false;
        }
        if (focused != old) {
            if (old != null) {
                old.repaint();
            }
            if (changeListener != null) {
                changeListener.changed(this, new Integer(getSelectedIndex()));
            }
        }
        return true;
    }

    public void layout() {
        int inset = Decorator.INSET;
        int top = inset - scrollY;
        for (int i = 0; i < count; i++) {
            Component c = children[i];
            int height = c.getPreferredHeight();
            c.place(inset, top, w - 2 * inset, height);
            top += height;
        }
    }

    boolean scrollIntoView(Component c) {
        int inset = Decorator.INSET;
        int view = h - 2 * inset;
        int top = c.y - inset + scrollY;
        int offset = scrollY;
        if (top + c.h > offset + view) {
            offset = top + c.h - view;
        }
        if (top < offset) {
            offset = top;
        }
        if (offset == scrollY) {
            return false;
        }
        scrollY = offset;
        layout();
        repaint();
        return true;
    }

    protected int contentHeight() {
        int line = count > 0 ? children[0].getPreferredHeight() : getFont().getHeight();
        return rows * line + 2 * Decorator.INSET;
    }

    protected int contentWidth() {
        return super.contentWidth() + 2 * Decorator.INSET;
    }

    public void paint(Graphics g) {
        Decorator d = getDecorator();
        d.paintBackground(this, g);
        int cx = g.getClipX();
        int cy = g.getClipY();
        int cw = g.getClipWidth();
        int ch = g.getClipHeight();
        g.clipRect(Decorator.INSET, Decorator.INSET, w - 2 * Decorator.INSET,
                   h - 2 * Decorator.INSET);
        paintChildren(g);
        g.setClip(cx, cy, cw, ch);
        d.paintBorder(this, g);
        if (hasFocus()) {
            d.paintFocus(this, g);
        }
    }
}
