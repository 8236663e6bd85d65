package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.Graphics;

// A bar filled as far as its value goes towards its maximum.
public class ProgressComponent extends Component {
    private int value;
    private int maximum;

    public ProgressComponent(int maximum) {
        setMaxValue(maximum);
    }

    public int getValue() {
        return value;
    }

    // Kept between 0 and the maximum.
    public void setValue(int value) {
        value = Math.max(0, Math.min(value, maximum));
        if (value != this.value) {
            this.value = value;
            repaint();
        }
    }

    public int getMaxValue() {
        return maximum;
    }

    public void setMaxValue(int maximum) {
        if (maximum <= 0) {
            throw new IllegalArgumentException("maximum " + maximum);
        }
        this.maximum = maximum;
        value = Math.min(value, maximum);
        repaint();
    }

    protected boolean hasBorder() {
        return true;
    }

    protected int contentWidth() {
        return 40;
    }

    protected int contentHeight() {
        return 8;
    }

    protected void paintContent(Graphics g) {
        int cw = w - 2 * Decorator.INSET - 2;
        int ch = h - 2 * Decorator.INSET - 2;
        g.setColor(getDecorator().getFocusColor());
        g.fillRect(1, 1, (int) ((long) cw * value / maximum), ch);
    }
}
