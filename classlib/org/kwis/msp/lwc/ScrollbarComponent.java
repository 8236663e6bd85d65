package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.Graphics;

// A vertical bar that shows which part of a taller content is in view: a track with a thumb
// as long as the visible part is of the whole.
public class ScrollbarComponent extends Component {
    private int value;
    private int visibleAmount;
    private int maximum;

    public ScrollbarComponent() {
    }

    // The first shown position, how much shows and the content's whole length.
    public void setValues(int value, int visibleAmount, int maximum) {
        maximum = Math.max(0, maximum);
        visibleAmount = Math.max(0, Math.min(visibleAmount, maximum));
        value = Math.max(0, Math.min(value, maximum - visibleAmount));
        if (value != this.value || visibleAmount != this.visibleAmount
            || maximum != this.maximum) {
            this.value = value;
            this.visibleAmount = visibleAmount;
            this.maximum = maximum;
            repaint();
        }
    }

    public int getValue() {
        return value;
    }

    public int getVisibleAmount() {
        return visibleAmount;
    }

    public int getMaximum() {
        return maximum;
    }

    protected int contentWidth() {
        return FormComponent.SCROLLBAR_WIDTH;
    }

    public void paint(Graphics g) {
        Decorator d = getDecorator();
        g.setColor(d.getHighlightColor());
        g.fillRect(0, 0, w, h);
        if (maximum <= 0) {
            return;
        }
        int top = (int) ((long) value * h / maximum);
        int length = Math.max(4, (int) ((long) visibleAmount * h / maximum));
        g.setColor(d.getFocusColor());
        g.fillRect(0, Math.min(top, h - length), w, length);
    }
}
