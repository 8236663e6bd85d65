package org.kwis.msp.lcdui;

// The candidates offered for what is being composed, one of them selected, drawn as a framed
// list of lines from a point. The handset's input method offers none of its own: a handler's
// window stays empty and hidden unless its user fills and shows it.
public class CandidateWindow {
    private static final int MARGIN = 2;

    private String[] candidates = new String[0];
    private int selected = -1;
    private boolean shown;
    private int x;
    private int y;
    private Font font = Font.getDefaultFont();

    // The candidates in order (null: none); the first is selected.
    public void setCandidates(String[] list) {
        int n = 0;
        if (list != null) {
            for (int i = 0; i < list.length; i++) {
                if (list[i] != null) {
                    n++;
                }
            }
        }
        String[] kept = new String[n];
        n = 0;
        for (int i = 0; list != null && i < list.length; i++) {
            if (list[i] != null) {
                kept[n++] = list[i];
            }
        }
        candidates = kept;
        selected = n > 0 ? 0 : -1;
    }

    public int getCandidateCount() {
        return candidates.length;
    }

    public String getCandidate(int index) {
        return candidates[index];
    }

    // -1 while there are no candidates.
    public int getSelectedIndex() {
        return selected;
    }

    public void setSelectedIndex(int index) {
        if (index < 0 || index >= candidates.length) {
            throw new IllegalArgumentException("no candidate " + index);
        }
        selected = index;
    }

    // The selection moved by delta, wrapping around the list.
    public void moveSelection(int delta) {
        int n = candidates.length;
        if (n == 0) {
            return;
        }
        selected = ((selected + delta) % n + n) % n;
    }

    public String getSelectedCandidate() {
        return selected < 0 ? null : candidates[selected];
    }

    public void setFont(Font f) {
        font = f == null ? Font.getDefaultFont() : f;
    }

    public Font getFont() {
        return font;
    }

    // Shown with its top left corner at (x, y) of the graphics it is painted on.
    public void show(int x, int y) {
        this.x = x;
        this.y = y;
        shown = true;
    }

    public void hide() {
        shown = false;
    }

    public boolean isShown() {
        return shown;
    }

    public int getX() {
        return x;
    }

    public int getY() {
        return y;
    }

    public int getWidth() {
        int w = 0;
        for (int i = 0; i < candidates.length; i++) {
            w = Math.max(w, font.stringWidth(candidates[i]));
        }
        return w + 2 * MARGIN + 2;
    }

    public int getHeight() {
        return candidates.length * font.getHeight() + 2 * MARGIN + 2;
    }

    // A white box with a black frame, one candidate a line, the selected one inverted. Nothing
    // while hidden or empty.
    public void paint(Graphics g) {
        if (!shown || candidates.length == 0) {
            return;
        }
        int w = getWidth();
        int h = getHeight();
        int color = g.getColor();
        Font previous = g.getFont();
        g.setFont(font);
        g.setColor(0xFFFFFF);
        g.fillRect(x, y, w, h);
        g.setColor(0);
        g.drawRect(x, y, w - 1, h - 1);
        int line = font.getHeight();
        for (int i = 0; i < candidates.length; i++) {
            int top = y + 1 + MARGIN + i * line;
            if (i == selected) {
                g.fillRect(x + 1, top, w - 2, line);
                g.setColor(0xFFFFFF);
            }
            g.drawString(candidates[i], x + 1 + MARGIN, top, Graphics.TOP | Graphics.LEFT);
            g.setColor(0);
        }
        g.setColor(color);
        g.setFont(previous);
    }
}
