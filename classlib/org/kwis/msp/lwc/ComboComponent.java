package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// A box that shows one of its entries. SELECT opens a popup list of them over the shell;
// UP and DOWN move in it, SELECT picks (the change listener gets the new index as an Integer
// when it differs) and CLEAR closes it without a pick.
public class ComboComponent extends Component {
    private String[] entries = new String[0];
    private int selected = -1;
    private ChangeListener listener;
    private ComboPopup popup;

    public ComboComponent() {
        focusable = true;
    }

    public ComboComponent(String[] entries) {
        this();
        for (int i = 0; entries != null && i < entries.length; i++) {
            addItem(entries[i]);
        }
    }

    public void addItem(String entry) {
        String[] grown = new String[entries.length + 1];
        System.arraycopy(entries, 0, grown, 0, entries.length);
        grown[entries.length] = entry == null ? "" : entry;
        entries = grown;
        if (selected < 0) {
            selected = 0;
        }
        relayoutParent();
        repaint();
    }

    public int getItemCount() {
        return entries.length;
    }

    public String getItem(int index) {
        return entries[index];
    }

    // -1 while the combo is empty.
    public int getSelectedIndex() {
        return selected;
    }

    public String getSelectedItem() {
        return selected < 0 ? null : entries[selected];
    }

    // Selects as the program wants it; no listener is told.
    public void setSelectedIndex(int index) {
        if (index < 0 || index >= entries.length) {
            throw new IndexOutOfBoundsException("index " + index);
        }
        selected = index;
        repaint();
    }

    public void setChangeListener(ChangeListener listener) {
        this.listener = listener;
    }

    public boolean isPopupShown() {
        return popup != null;
    }

    protected boolean hasBorder() {
        return true;
    }

    public boolean keyNotify(int type, int key) {
        if (type == EventQueue.KEY_PRESSED && key == EventQueue.KEY_SELECT) {
            openPopup();
            return true;
        }
        return false;
    }

    public boolean pointerNotify(int type, int x, int y) {
        if (type == EventQueue.POINTER_RELEASED) {
            openPopup();
        }
        return true;
    }

    // Opens the popup list under the combo (above it when there is no room below).
    public void openPopup() {
        ShellComponent shell = getShellComponent();
        if (shell == null || popup != null || entries.length == 0) {
            return;
        }
        popup = new ComboPopup(this, entries);
        int sx = 0;
        int sy = 0;
        for (Component c = this; c != shell; c = c.parent) {
            sx += c.x;
            sy += c.y;
        }
        int height = popup.getPreferredHeight();
        int top = sy + h;
        if (top + height > shell.h) {
            top = Math.max(0, sy - height);
        }
        popup.place(sx, top, w, height);
        popup.setSelectedIndex(selected);
        shell.addPopup(popup);
    }

    void closePopup() {
        if (popup != null) {
            ShellComponent shell = getShellComponent();
            if (shell != null) {
                shell.removePopup(popup);
            }
            popup = null;
            repaint();
        }
    }

    void picked(int index) {
        closePopup();
        if (index != selected && index >= 0 && index < entries.length) {
            selected = index;
            repaint();
            if (listener != null) {
                listener.changed(this, new Integer(index));
            }
        }
    }

    public void showNotify(boolean shown) {
        if (!shown) {
            closePopup();
        }
    }

    protected int contentWidth() {
        Font f = getFont();
        int width = 0;
        for (int i = 0; i < entries.length; i++) {
            width = Math.max(width, f.stringWidth(entries[i]));
        }
        return width + f.getHeight() + 4;
    }

    protected int contentHeight() {
        return getFont().getHeight() + 2;
    }

    protected void paintContent(Graphics g) {
        Decorator d = getDecorator();
        Font f = getFont();
        int cw = w - 2 * Decorator.INSET;
        int ch = h - 2 * Decorator.INSET;
        g.setFont(f);
        g.setColor(d.getForeground());
        if (selected >= 0) {
            g.drawString(entries[selected], 2, 1, Graphics.TOP | Graphics.LEFT);
        }
        // the arrow that says a list opens here
        int size = ch / 2;
        int ax = cw - size - 4;
        int ay = (ch - size / 2) / 2;
        for (int i = 0; i < size / 2 + 1; i++) {
            g.drawLine(ax + i, ay + i, ax + size - i, ay + i);
        }
    }

    // The popup list of the entries: it grabs the shell's keys while shown.
    static class ComboPopup extends ListComponent implements GrabKeyListener {
        final ComboComponent combo;

        ComboPopup(ComboComponent combo, String[] entries) {
            super(entries, Math.min(entries.length, 5));
            this.combo = combo;
            setActionListener(new MyActionListener(combo));
        }

        public boolean grabKeyNotify(int type, int key) {
            if (type == EventQueue.KEY_PRESSED && key == EventQueue.KEY_CLEAR) {
                combo.closePopup();
                return true;
            }
            this.keyNotify(type, key);
            return true;
        }
    }

    // Takes the popup's pick back to the combo.
    static class MyActionListener implements ActionListener {
        final ComboComponent combo;

        MyActionListener(ComboComponent combo) {
            this.combo = combo;
        }

        public void action(Component source, Object data) {
            ListComponent list = (ListComponent) source;
            combo.picked(list.getSelectedIndex());
        }
    }
}
