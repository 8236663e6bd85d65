package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;
import org.kwis.msp.lcdui.InputMethodHandler;
import org.kwis.msp.lcdui.InputMethodListener;

// An editable line of text with a caret. Digit keys, '*' and '#' type through the handset's
// input method (the character being composed shows at the caret); typed characters (the PC
// keyboard, Korean included) go in as they are; CLEAR deletes before the caret, LEFT and RIGHT
// move it, SOFT3 switches the input mode, whose icon shows at the right while the text has
// the focus. A constraint checker filters what goes in, a format processor how it shows. The
// change listener gets the new text once per key that changed it.
public class TextComponent extends Component {
    // "mode.bmp": 9 x 9 icons of the modes Hangul, upper case, lower case, digits.
    static final int MODE_ICON_SIZE = 9;
    private static Image modeIcons = loadModeIcons();
    // The icon of each input mode (0 lower, 1 upper, 2 digits, 3 Korean).
    private static final int[] MODE_ICON = {2, 1, 3, 0};

    StringBuffer text = new StringBuffer();
    int caret;
    String composition = "";
    private int maxSize;
    private ConstraintChecker checker;
    private TextFormatProcessor formatter = new TextFormatProcessor();
    private ChangeListener listener;
    private boolean editable = true;
    final InputMethodHandler ime = new InputMethodHandler(new InputListener());
    final ModeViewer modeViewer = new ModeViewer();
    private int scrollX;
    private int batch; // keys being handled: the listener hears once, after
    private boolean changedInBatch;

    public TextComponent() {
        this("", 256, ConstraintChecker.ANY);
    }

    public TextComponent(String text, int maxSize, int constraints) {
        if (maxSize <= 0) {
            throw new IllegalArgumentException("maxSize " + maxSize);
        }
        this.maxSize = maxSize;
        checker = new ConstraintChecker(constraints);
        focusable = true;
        setText(text);
    }

    private static Image loadModeIcons() {
        try {
            return Image.createImage("mode.bmp");
        } catch (Exception e) {
            return null;
        }
    }

    public String getText() {
        return text.toString();
    }

    // Replaces the text as the program wants it (cut to the size); no listener is told.
    public void setText(String value) {
        if (value == null) {
            value = "";
        }
        if (value.length() > maxSize) {
            value = value.substring(0, maxSize);
        }
        text.setLength(0);
        text.append(value);
        caret = text.length();
        composition = "";
        scrollX = 0;
        repaint();
    }

    public int getCaretPosition() {
        return caret;
    }

    public void setCaretPosition(int position) {
        caret = Math.max(0, Math.min(position, text.length()));
        repaint();
    }

    public int getMaxSize() {
        return maxSize;
    }

    public void setMaxSize(int maxSize) {
        if (maxSize <= 0) {
            throw new IllegalArgumentException("maxSize " + maxSize);
        }
        this.maxSize = maxSize;
        if (text.length() > maxSize) {
            text.setLength(maxSize);
            caret = Math.min(caret, maxSize);
            repaint();
        }
    }

    public int getConstraints() {
        return checker.getConstraints();
    }

    public void setConstraints(int constraints) {
        setConstraintChecker(new ConstraintChecker(constraints));
    }

    public ConstraintChecker getConstraintChecker() {
        return checker;
    }

    public void setConstraintChecker(ConstraintChecker checker) {
        if (checker == null) {
            throw new NullPointerException("checker is null");
        }
        this.checker = checker;
        repaint();
    }

    public TextFormatProcessor getTextFormatProcessor() {
        return formatter;
    }

    public void setTextFormatProcessor(TextFormatProcessor formatter) {
        if (formatter == null) {
            throw new NullPointerException("formatter is null");
        }
        this.formatter = formatter;
        repaint();
    }

    public void setChangeListener(ChangeListener listener) {
        this.listener = listener;
    }

    public ChangeListener getChangeListener() {
        return listener;
    }

    public boolean isEditable() {
        return editable;
    }

    public void setEditable(boolean editable) {
        this.editable = editable;
    }

    public InputMethodHandler getInputMethodHandler() {
        return ime;
    }

    // The character being composed, shown at the caret; "" when none.
    public String getComposition() {
        return composition;
    }

    // Puts what the checker lets in at the caret, as far as the size allows.
    public void insert(String s) {
        String kept = checker.filter(text.toString(), caret, s);
        int room = maxSize - text.length();
        if (kept.length() > room) {
            kept = kept.substring(0, Math.max(0, room));
        }
        if (kept.length() == 0) {
            return;
        }
        text.insert(caret, kept);
        caret += kept.length();
        textChanged();
    }

    // Deletes the character before the caret; false when there is none.
    public boolean deleteChar() {
        if (caret == 0) {
            return false;
        }
        String s = text.toString();
        text.setLength(0);
        text.append(s.substring(0, caret - 1)).append(s.substring(caret));
        caret--;
        textChanged();
        return true;
    }

    void textChanged() {
        repaint();
        if (batch > 0) {
            changedInBatch = true;
        } else if (listener != null) {
            listener.changed(this, text.toString());
        }
    }

    // Runs the key with the listener held back: it hears once, when the text differs after.
    public boolean keyNotify(int type, int key) {
        if (!editable) {
            return false;
        }
        String before = text.toString();
        batch++;
        boolean used;
        try {
            used = editKey(type, key);
        } finally {
            batch--;
        }
        if (batch == 0 && changedInBatch) {
            changedInBatch = false;
            if (listener != null && !before.equals(text.toString())) {
                listener.changed(this, text.toString());
            }
        }
        return used;
    }

    boolean editKey(int type, int key) {
        if (pressed(type) && key == EventQueue.KEY_SOFT3) {
            if (type == EventQueue.KEY_PRESSED) {
                ime.setCurrentMode((ime.getCurrentMode() + 1) % 4);
                repaint();
            }
            return true;
        }
        if (key == EventQueue.KEY_CLEAR && type != EventQueue.KEY_TYPED) {
            if (!pressed(type)) {
                return false;
            }
            if (composition.length() > 0) {
                // the character being composed goes, not the one before it
                ime.endComposition();
                return deleteChar();
            }
            return deleteChar();
        }
        int kind = checker.getConstraints() & ConstraintChecker.CONSTRAINT_MASK;
        boolean digitKey = (key >= '0' && key <= '9') || key == '*' || key == '#';
        if (digitKey && type != EventQueue.KEY_TYPED
            && (kind == ConstraintChecker.NUMERIC || kind == ConstraintChecker.PHONENUMBER)) {
            // digits go in as they are, whatever mode the input method is in
            if (type == EventQueue.KEY_PRESSED) {
                ime.endComposition();
                insert(String.valueOf((char) key));
            }
            return true;
        }
        boolean used = ime.notifyKeyInput(type, key);
        if (used || !pressed(type)) {
            return used;
        }
        if (key == EventQueue.KEY_LEFT && caret > 0) {
            setCaretPosition(caret - 1);
            return true;
        }
        if (key == EventQueue.KEY_RIGHT && caret < text.length()) {
            setCaretPosition(caret + 1);
            return true;
        }
        return false;
    }

    protected void focusNotify(boolean gained) {
        if (!gained) {
            ime.endComposition();
        }
        super.focusNotify(gained);
    }

    public void showNotify(boolean shown) {
        if (!shown) {
            ime.endComposition();
        }
    }

    protected boolean hasBorder() {
        return true;
    }

    // The text as it shows.
    String shownText(String s) {
        return formatter.format(s, checker.getConstraints());
    }

    protected int contentWidth() {
        return getFont().charWidth('M') * 8 + MODE_ICON_SIZE + 2;
    }

    protected int contentHeight() {
        return getFont().getHeight() + 2;
    }

    protected void paintContent(Graphics g) {
        int cw = w - 2 * Decorator.INSET;
        boolean focus = hasFocus();
        int room = focus ? cw - MODE_ICON_SIZE - 2 : cw;
        String s = text.toString();
        paintLine(g, shownText(s.substring(0, caret)), composition,
                  shownText(s.substring(caret)), 1, room, focus);
        if (focus) {
            modeViewer.paint(g, cw - MODE_ICON_SIZE, (h - 2 * Decorator.INSET - MODE_ICON_SIZE) / 2);
        }
    }

    // One line: what is before the caret, the composition inverted, what follows; scrolled
    // so that the caret shows within room pixels.
    void paintLine(Graphics g, String before, String composing, String after, int top, int room,
                   boolean caretShown) {
        Decorator d = getDecorator();
        Font f = getFont();
        g.setFont(f);
        int caretX = f.stringWidth(before) + f.stringWidth(composing);
        if (caretX - scrollX > room - 2) {
            scrollX = caretX - room + 2;
        }
        if (caretX < scrollX) {
            scrollX = caretX;
        }
        int x = 1 - scrollX;
        g.setColor(d.getForeground());
        g.drawString(before, x, top, Graphics.TOP | Graphics.LEFT);
        x += f.stringWidth(before);
        if (composing.length() > 0) {
            int cw = f.stringWidth(composing);
            g.setColor(d.getFocusColor());
            g.fillRect(x, top, cw, f.getHeight());
            g.setColor(d.getBackground());
            g.drawString(composing, x, top, Graphics.TOP | Graphics.LEFT);
            x += cw;
            g.setColor(d.getForeground());
        }
        g.drawString(after, x, top, Graphics.TOP | Graphics.LEFT);
        if (caretShown) {
            g.setColor(d.getFocusColor());
            g.drawLine(1 - scrollX + caretX, top, 1 - scrollX + caretX, top + f.getHeight() - 1);
        }
    }

    // What the input method hands the text: the character being composed and what goes in.
    class InputListener implements InputMethodListener {
        public void compositionChanged(String s) {
            composition = s == null ? "" : s;
            repaint();
        }

        public void textCommitted(String s) {
            composition = "";
            insert(s);
            repaint();
        }
    }

    // Shows the input method's mode as its icon of "mode.bmp".
    class ModeViewer {
        int icon() {
            int mode = ime.getCurrentMode();
            return mode >= 0 && mode < MODE_ICON.length ? MODE_ICON[mode] : -1;
        }

        void paint(Graphics g, int x, int y) {
            int icon = icon();
            if (modeIcons == null || icon < 0) {
                return;
            }
            int cx = g.getClipX();
            int cy = g.getClipY();
            int cw = g.getClipWidth();
            int ch = g.getClipHeight();
            g.clipRect(x, y, MODE_ICON_SIZE, MODE_ICON_SIZE);
            g.drawImage(modeIcons, x - icon * MODE_ICON_SIZE, y, Graphics.TOP | Graphics.LEFT);
            g.setClip(cx, cy, cw, ch);
        }
    }
}
