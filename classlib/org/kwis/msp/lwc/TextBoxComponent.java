package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// Text of several lines edited in place: lines wrap at the width (after a blank or a
// punctuation mark where one is near), UP and DOWN move the caret between lines and leave
// the box from its first and last line. Typing as in TextComponent.
public class TextBoxComponent extends TextComponent {
    // Where a line may wrap: after these.
    private static final char[] BREAKS = {' ', '-', ',', '.', '/'};

    private int rows;
    private int firstRow; // the first line shown

    public TextBoxComponent(String text, int maxSize, int rows) {
        super(text, maxSize, ConstraintChecker.ANY);
        this.rows = Math.max(1, rows);
    }

    public int getRows() {
        return rows;
    }

    public void setRows(int rows) {
        this.rows = Math.max(1, rows);
        relayoutParent();
    }

    private static boolean breaksAfter(char c) {
        for (int i = 0; i < BREAKS.length; i++) {
            if (BREAKS[i] == c) {
                return true;
            }
        }
        return false;
    }

    // The start of each line of s at the given width, and s's length at the end.
    int[] lineStarts(String s, int width) {
        Font f = getFont();
        int[] starts = new int[s.length() + 2];
        int n = 0;
        starts[n++] = 0;
        int start = 0;
        while (start < s.length()) {
            int end = start;
            int used = 0;
            int lastBreak = -1;
            while (end < s.length()) {
                char c = s.charAt(end);
                if (c == '\n') {
                    break;
                }
                int cw = f.charWidth(c);
                if (used + cw > width && end > start) {
                    break;
                }
                used += cw;
                end++;
                if (breaksAfter(c)) {
                    lastBreak = end;
                }
            }
            if (end < s.length() && s.charAt(end) == '\n') {
                end++;
            } else if (end < s.length() && lastBreak > start) {
                end = lastBreak;
            }
            starts[n++] = end;
            start = end;
        }
        int[] result = new int[n];
        System.arraycopy(starts, 0, result, 0, n);
        return result;
    }

    private int lineOf(int[] starts, int index) {
        for (int i = starts.length - 2; i > 0; i--) {
            if (index >= starts[i]) {
                return i;
            }
        }
        return 0;
    }

    int textWidth() {
        return w - 2 * Decorator.INSET - 2 - MODE_ICON_SIZE - 2;
    }

    boolean editKey(int type, int key) {
        if (pressed(type) && (key == EventQueue.KEY_UP || key == EventQueue.KEY_DOWN)) {
            ime.endComposition();
            String s = getText();
            int[] starts = lineStarts(s, textWidth());
            int line = lineOf(starts, caret);
            int target = key == EventQueue.KEY_UP ? line - 1 : line + 1;
            if (target < 0 || target > starts.length - 2) {
                return false;
            }
            Font f = getFont();
            int x = f.substringWidth(s, starts[line], caret - starts[line]);
            int end = target + 1 < starts.length - 1 ? starts[target + 1] : s.length();
            int pos = starts[target];
            while (pos < end && f.substringWidth(s, starts[target], pos - starts[target] + 1) <= x
                   && s.charAt(pos) != '\n') {
                pos++;
            }
            if (target < starts.length - 2 && pos == end && end > starts[target]) {
                pos = end - 1;
            }
            setCaretPosition(pos);
            return true;
        }
        return super.editKey(type, key);
    }

    protected int contentHeight() {
        return rows * getFont().getHeight() + 2;
    }

    protected void paintContent(Graphics g) {
        Font f = getFont();
        String s = getText();
        int[] starts = lineStarts(s, textWidth());
        int caretLine = lineOf(starts, caret);
        if (caretLine < firstRow) {
            firstRow = caretLine;
        }
        if (caretLine >= firstRow + rows) {
            firstRow = caretLine - rows + 1;
        }
        boolean focus = hasFocus();
        int lineHeight = f.getHeight();
        int lines = starts.length - 1;
        for (int i = firstRow; i < lines && i < firstRow + rows; i++) {
            int top = 1 + (i - firstRow) * lineHeight;
            int a = starts[i];
            int b = starts[i + 1];
            if (b > a && s.charAt(b - 1) == '\n') {
                b--;
            }
            if (i == caretLine) {
                paintLine(g, shownText(s.substring(a, caret)), composition,
                          shownText(s.substring(caret, Math.max(caret, b))), top, textWidth(),
                          focus);
            } else {
                g.setFont(f);
                g.setColor(getDecorator().getForeground());
                g.drawString(shownText(s.substring(a, b)), 1, top, Graphics.TOP | Graphics.LEFT);
            }
        }
        if (lines == 0 || caretLine >= lines) {
            paintLine(g, "", composition, "", 1 + (caretLine - firstRow) * lineHeight,
                      textWidth(), focus);
        }
        if (focus) {
            modeViewer.paint(g, w - 2 * Decorator.INSET - MODE_ICON_SIZE, 1);
        }
    }
}
