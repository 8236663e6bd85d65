package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;

// An entry of a list: an optional image and a text. The list's focused entry is its
// selection, shown on the highlight colour, on the bar colour while the list has the focus.
public class ListItemComponent extends Component {
    private String text;
    private Image image;

    public ListItemComponent(String text) {
        this(text, null);
    }

    public ListItemComponent(String text, Image image) {
        this.text = text == null ? "" : text;
        this.image = image;
        focusable = true;
    }

    public String getText() {
        return text;
    }

    public void setText(String text) {
        this.text = text == null ? "" : text;
        relayoutParent();
        repaint();
    }

    public Image getImage() {
        return image;
    }

    public void setImage(Image image) {
        this.image = image;
        relayoutParent();
        repaint();
    }

    public String toString() {
        return text;
    }

    boolean selected() {
        return parent != null && parent.focused == this;
    }

    protected int contentWidth() {
        int width = getFont().stringWidth(text);
        return image == null ? width : width + image.getWidth() + 2;
    }

    protected int contentHeight() {
        int height = getFont().getHeight();
        return image == null ? height : Math.max(height, image.getHeight());
    }

    public void paint(Graphics g) {
        Decorator d = getDecorator();
        boolean focusedList = hasFocus();
        g.setColor(focusedList ? d.getBarBackground()
                   : selected() ? d.getHighlightColor() : d.getBackground());
        g.fillRect(0, 0, w, h);
        int left = Decorator.INSET;
        if (image != null) {
            g.drawImage(image, left, h / 2, Graphics.LEFT | Graphics.VCENTER);
            left += image.getWidth() + 2;
        }
        Font f = getFont();
        g.setFont(f);
        g.setColor(focusedList ? d.getBarForeground() : d.getForeground());
        g.drawString(text, left, (h - f.getHeight()) / 2, Graphics.TOP | Graphics.LEFT);
    }
}
