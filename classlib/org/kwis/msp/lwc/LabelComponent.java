package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// Text that takes no focus: one line per '\n'-separated part.
public class LabelComponent extends Component {
    private String text;
    private String[] lines;

    public LabelComponent(String text) {
        setText(text);
    }

    public String getText() {
        return text;
    }

    public void setText(String text) {
        this.text = text == null ? "" : text;
        lines = splitLines(this.text);
        relayoutParent();
        repaint();
    }

    static String[] splitLines(String text) {
        int n = 1;
        for (int i = 0; i < text.length(); i++) {
            if (text.charAt(i) == '\n') {
                n++;
            }
        }
        String[] parts = new String[n];
        int start = 0;
        for (int k = 0; k < n; k++) {
            int end = text.indexOf('\n', start);
            if (end < 0) {
                end = text.length();
            }
            parts[k] = text.substring(start, end);
            start = end + 1;
        }
        return parts;
    }

    protected int contentWidth() {
        Font f = getFont();
        int width = 0;
        for (int i = 0; i < lines.length; i++) {
            width = Math.max(width, f.stringWidth(lines[i]));
        }
        return width;
    }

    protected int contentHeight() {
        return lines.length * getFont().getHeight();
    }

    protected void paintContent(Graphics g) {
        Font f = getFont();
        g.setFont(f);
        g.setColor(getDecorator().getForeground());
        int line = f.getHeight();
        for (int i = 0; i < lines.length; i++) {
            g.drawString(lines[i], 0, i * line, Graphics.TOP | Graphics.LEFT);
        }
    }
}
