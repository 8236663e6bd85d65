package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// The look the components share: colours, the font, borders and the focus mark. A component
// without a decorator of its own uses the default one.
public class Decorator {
    private static Decorator defaultDecorator = new Decorator();

    // Room between a component's edge and its content: a frame line and the focus mark's.
    static final int INSET = 2;

    private int foreground = 0x000000;
    private int background = 0xFFFFFF;
    private int focusColor = 0x2060A0;
    private int borderColor = 0x808080;
    private int highlightColor = 0xC8D8F0;
    private int barForeground = 0xFFFFFF;
    private int barBackground = 0x304050;
    private Font font = Font.getDefaultFont();

    public static Decorator getDefaultDecorator() {
        return defaultDecorator;
    }

    public static void setDefaultDecorator(Decorator decorator) {
        if (decorator == null) {
            throw new NullPointerException("decorator is null");
        }
        defaultDecorator = decorator;
    }

    public int getForeground() {
        return foreground;
    }

    public void setForeground(int rgb) {
        foreground = rgb & 0xFFFFFF;
    }

    public int getBackground() {
        return background;
    }

    public void setBackground(int rgb) {
        background = rgb & 0xFFFFFF;
    }

    public int getFocusColor() {
        return focusColor;
    }

    public void setFocusColor(int rgb) {
        focusColor = rgb & 0xFFFFFF;
    }

    public int getBorderColor() {
        return borderColor;
    }

    public void setBorderColor(int rgb) {
        borderColor = rgb & 0xFFFFFF;
    }

    // The fill of a selected entry, a checked box, a progress bar.
    public int getHighlightColor() {
        return highlightColor;
    }

    public void setHighlightColor(int rgb) {
        highlightColor = rgb & 0xFFFFFF;
    }

    // Bars: the command bar, the dialog's title, the selected entry of a focused list.
    public int getBarForeground() {
        return barForeground;
    }

    public int getBarBackground() {
        return barBackground;
    }

    public void setBarColors(int foregroundRgb, int backgroundRgb) {
        barForeground = foregroundRgb & 0xFFFFFF;
        barBackground = backgroundRgb & 0xFFFFFF;
    }

    public Font getFont() {
        return font;
    }

    public void setFont(Font f) {
        font = f == null ? Font.getDefaultFont() : f;
    }

    // Pixels between the component's edge and its content on every side.
    public int getInset(Component c) {
        return c instanceof ContainerComponent ? 0 : INSET;
    }

    public void paintBackground(Component c, Graphics g) {
        g.setColor(background);
        g.fillRect(0, 0, c.getWidth(), c.getHeight());
    }

    // A frame one pixel inside the edge, for the components that are boxes (buttons, fields).
    public void paintBorder(Component c, Graphics g) {
        if (!c.hasBorder()) {
            return;
        }
        g.setColor(borderColor);
        g.drawRect(1, 1, c.getWidth() - 3, c.getHeight() - 3);
    }

    // Two frames in the focus colour along the edge.
    public void paintFocus(Component c, Graphics g) {
        int w = c.getWidth();
        int h = c.getHeight();
        g.setColor(focusColor);
        g.drawRect(0, 0, w - 1, h - 1);
        g.drawRect(1, 1, w - 3, h - 3);
    }
}
