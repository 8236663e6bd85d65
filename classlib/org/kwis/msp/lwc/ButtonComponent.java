package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// A framed label that SELECT presses: its action listener gets the label.
public class ButtonComponent extends Component {
    private String label;
    private ActionListener listener;

    public ButtonComponent(String label) {
        this(label, null);
    }

    public ButtonComponent(String label, ActionListener listener) {
        this.label = label == null ? "" : label;
        this.listener = listener;
        focusable = true;
    }

    public String getLabel() {
        return label;
    }

    public void setLabel(String label) {
        this.label = label == null ? "" : label;
        relayoutParent();
        repaint();
    }

    public void setActionListener(ActionListener listener) {
        this.listener = listener;
    }

    public ActionListener getActionListener() {
        return listener;
    }

    protected boolean hasBorder() {
        return true;
    }

    // Presses the button as SELECT does.
    public void press() {
        if (listener != null) {
            listener.action(this, label);
        }
    }

    public boolean keyNotify(int type, int key) {
        if (type == EventQueue.KEY_PRESSED && key == EventQueue.KEY_SELECT) {
            press();
            return true;
        }
        return false;
    }

    public boolean pointerNotify(int type, int x, int y) {
        if (type == EventQueue.POINTER_RELEASED) {
            press();
            return true;
        }
        return type == EventQueue.POINTER_PRESSED;
    }

    protected int contentWidth() {
        return getFont().stringWidth(label) + 8;
    }

    protected int contentHeight() {
        return getFont().getHeight() + 2;
    }

    protected void paintContent(Graphics g) {
        Font f = getFont();
        g.setFont(f);
        g.setColor(getDecorator().getForeground());
        g.drawString(label, (w - 4) / 2, 1, Graphics.TOP | Graphics.HCENTER);
    }
}
