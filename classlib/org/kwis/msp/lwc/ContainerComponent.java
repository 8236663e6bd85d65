package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;

// A component that holds others. One child has the container's focus: keys go to it first,
// and UP and DOWN it does not use move the focus among the focusable children.
public class ContainerComponent extends Component {
    Component[] children = new Component[8];
    int count;
    Component focused;
    // The column layout's scroll offset: how far the content is moved up.
    int scrollY;

    public void addComponent(Component c) {
        insertComponent(c, count);
    }

    public void insertComponent(Component c, int index) {
        if (c == null) {
            throw new NullPointerException("component is null");
        }
        if (c.parent != null) {
            throw new IllegalArgumentException("component has a parent");
        }
        if (index < 0 || index > count) {
            throw new IndexOutOfBoundsException("index " + index);
        }
        if (count == children.length) {
            Component[] grown = new Component[2 * count];
            System.arraycopy(children, 0, grown, 0, count);
            children = grown;
        }
        System.arraycopy(children, index, children, index + 1, count - index);
        children[index] = c;
        count++;
        c.parent = this;
        if (focused == null && c.isFocusable()) {
            focused = c;
        }
        layout();
        repaint();
        if (isShown()) {
            c.showNotify(true);
        }
    }

    public void removeComponent(Component c) {
        int i = indexOf(c);
        if (i < 0) {
            return;
        }
        if (focused == c) {
            moveFocusFrom(c);
            if (focused == c) {
                focused = null;
            }
        }
        boolean shown = isShown();
        System.arraycopy(children, i + 1, children, i, count - i - 1);
        children[--count] = null;
        c.parent = null;
        if (shown) {
            c.showNotify(false);
        }
        layout();
        repaint();
    }

    public void removeAllComponents() {
        while (count > 0) {
            removeComponent(children[count - 1]);
        }
    }

    public int getComponentCount() {
        return count;
    }

    public Component getComponent(int index) {
        if (index < 0 || index >= count) {
            throw new IndexOutOfBoundsException("index " + index);
        }
        return children[index];
    }

    public int indexOf(Component c) {
        for (int i = 0; i < count; i++) {
            if (children[i] == c) {
                return i;
            }
        }
        return -1;
    }

    // The child that has this container's focus; null when none is focusable.
    public Component getFocusedComponent() {
        return focused;
    }

    public void setFocusedComponent(Component c) {
        if (c == focused || indexOf(c) < 0) {
            return;
        }
        Component old = focused;
        focused = c;
        if (old != null) {
            old.focusNotify(false);
        }
        c.focusNotify(true);
        scrollIntoView(c);
    }

    boolean childHasFocus(Component c) {
        return focused == c && hasFocus();
    }

    // A container is focusable when one of its children is.
    public boolean isFocusable() {
        if (!visible || !enabled) {
            return false;
        }
        for (int i = 0; i < count; i++) {
            if (children[i].isFocusable()) {
                return true;
            }
        }
        return false;
    }

    protected void focusNotify(boolean gained) {
        if (focused != null) {
            focused.focusNotify(gained);
        }
    }

    // The focus moves from c (going away) to the next focusable child, or the previous one.
    void moveFocusFrom(Component c) {
        if (focused != c) {
            return;
        }
        if (!moveFocus(1)) {
            moveFocus(-1);
        }
    }

    // Moves the focus to the next focusable child before (-1) or after (1) the focused one;
    // false when there is none.
    protected boolean moveFocus(int direction) {
        int i = focused == null ? (direction > 0 ? -1 : count) : indexOf(focused);
        for (i += direction; i >= 0 && i < count; i += direction) {
            if (children[i].isFocusable()) {
                setFocusedComponent(children[i]);
                return true;
            }
        }
        return false;
    }

    public boolean keyNotify(int type, int key) {
        if (focused != null && focused.visible && focused.enabled
            && focused.keyNotify(type, key)) {
            return true;
        }
        if (pressed(type)) {
            if (key == EventQueue.KEY_UP) {
                return moveFocus(-1);
            }
            if (key == EventQueue.KEY_DOWN) {
                return moveFocus(1);
            }
        }
        return false;
    }

    // The child under the point gets it; a press there takes the focus first.
    public boolean pointerNotify(int type, int px, int py) {
        for (int i = count - 1; i >= 0; i--) {
            Component c = children[i];
            if (c.visible && px >= c.x && py >= c.y && px < c.x + c.w && py < c.y + c.h) {
                if (type == EventQueue.POINTER_PRESSED && c.isFocusable()) {
                    c.setFocus();
                }
                return c.pointerNotify(type, px - c.x, py - c.y);
            }
        }
        return false;
    }

    public void showNotify(boolean shown) {
        for (int i = 0; i < count; i++) {
            children[i].showNotify(shown);
        }
    }

    public void paint(Graphics g) {
        getDecorator().paintBackground(this, g);
        paintChildren(g);
    }

    protected void paintChildren(Graphics g) {
        for (int i = 0; i < count; i++) {
            paintChild(g, children[i]);
        }
    }

    protected int contentWidth() {
        int width = 0;
        for (int i = 0; i < count; i++) {
            if (children[i].visible) {
                width = Math.max(width, children[i].getPreferredWidth());
            }
        }
        return width;
    }

    protected int contentHeight() {
        return columnHeight();
    }

    // The children's preferred heights one below the other.
    int columnHeight() {
        int height = 0;
        for (int i = 0; i < count; i++) {
            if (children[i].visible) {
                height += children[i].getPreferredHeight();
            }
        }
        return height;
    }

    // Places the children one below the other across the given width, moved up by the scroll
    // offset.
    void layoutColumn(int width) {
        int top = -scrollY;
        for (int i = 0; i < count; i++) {
            Component c = children[i];
            if (!c.visible) {
                continue;
            }
            int height = c.getPreferredHeight();
            c.place(0, top, width, height);
            top += height;
        }
    }

    // Scrolls the column so that all of c shows (its top when it is taller than the
    // container); true when the offset changed.
    boolean scrollIntoView(Component c) {
        return false;
    }

    // Moves the column's scroll offset, kept between 0 and what the content needs; true when
    // it changed.
    boolean scrollTo(int offset) {
        int most = Math.max(0, columnHeight() - h);
        offset = Math.max(0, Math.min(offset, most));
        if (offset == scrollY) {
            return false;
        }
        scrollY = offset;
        layout();
        repaint();
        return true;
    }

    boolean scrollColumnIntoView(Component c) {
        int top = c.y + scrollY;
        int offset = scrollY;
        if (c.y + c.h > h) {
            offset = top + c.h - h;
        }
        if (top < offset) {
            offset = top;
        }
        return scrollTo(offset);
    }
}
