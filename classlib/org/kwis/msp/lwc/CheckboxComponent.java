package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// A box with a label that SELECT turns on and off. In a group it is a radio button: SELECT
// turns it on and the group's other member off, and on it stays on. Each checkbox whose
// state the key changed tells its change listener the new state (a Boolean).
public class CheckboxComponent extends Component {
    private String label;
    private boolean state;
    private CheckboxGroup group;
    private ChangeListener listener;

    public CheckboxComponent(String label) {
        this(label, false, null);
    }

    public CheckboxComponent(String label, boolean state) {
        this(label, state, null);
    }

    public CheckboxComponent(String label, boolean state, CheckboxGroup group) {
        this.label = label == null ? "" : label;
        focusable = true;
        setCheckboxGroup(group);
        setState(state);
    }

    public String getLabel() {
        return label;
    }

    public void setLabel(String label) {
        this.label = label == null ? "" : label;
        relayoutParent();
        repaint();
    }

    public boolean getState() {
        return state;
    }

    // Sets the state as the program wants it; no listener is told.
    public void setState(boolean on) {
        if (group != null) {
            if (on) {
                group.setSelectedCheckbox(this);
            } else if (group.selected == this) {
                group.setSelectedCheckbox(null);
            }
        } else {
            stateSet(on);
        }
    }

    void stateSet(boolean on) {
        if (state != on) {
            state = on;
            repaint();
        }
    }

    public CheckboxGroup getCheckboxGroup() {
        return group;
    }

    public void setCheckboxGroup(CheckboxGroup group) {
        if (this.group != null && this.group.selected == this) {
            this.group.selected = null;
        }
        this.group = group;
        if (group != null && state) {
            group.setSelectedCheckbox(this);
        }
        repaint();
    }

    public void setChangeListener(ChangeListener listener) {
        this.listener = listener;
    }

    public ChangeListener getChangeListener() {
        return listener;
    }

    // What SELECT does.
    public void toggle() {
        if (group == null) {
            stateSet(!state);
            tell(this);
            return;
        }
        if (state) {
            return;
        }
        CheckboxComponent old = group.selected;
        group.setSelectedCheckbox(this);
        if (old != null) {
            tell(old);
        }
        tell(this);
    }

    private static void tell(CheckboxComponent c) {
        if (c.listener != null) {
            c.listener.changed(c, new Boolean(c.state));
        }
    }

    public boolean keyNotify(int type, int key) {
        if (type == EventQueue.KEY_PRESSED && key == EventQueue.KEY_SELECT) {
            toggle();
            return true;
        }
        return false;
    }

    public boolean pointerNotify(int type, int x, int y) {
        if (type == EventQueue.POINTER_RELEASED) {
            toggle();
            return true;
        }
        return type == EventQueue.POINTER_PRESSED;
    }

    int boxSize() {
        return getFont().getHeight() - 2;
    }

    protected int contentWidth() {
        return boxSize() + 4 + getFont().stringWidth(label);
    }

    protected int contentHeight() {
        return getFont().getHeight();
    }

    protected void paintContent(Graphics g) {
        Decorator d = getDecorator();
        Font f = getFont();
        int box = boxSize();
        g.setColor(d.getBorderColor());
        if (group != null) {
            g.drawArc(0, 1, box - 1, box - 1, 0, 360);
        } else {
            g.drawRect(0, 1, box - 1, box - 1);
        }
        if (state) {
            g.setColor(d.getFocusColor());
            if (group != null) {
                g.fillArc(3, 4, box - 6, box - 6, 0, 360);
            } else {
                g.fillRect(3, 4, box - 6, box - 6);
            }
        }
        g.setFont(f);
        g.setColor(d.getForeground());
        g.drawString(label, box + 4, 0, Graphics.TOP | Graphics.LEFT);
    }
}
