package org.kwis.msp.lwc;

import java.util.Timer;
import java.util.TimerTask;

import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// A framed box with a title, a message and a row of buttons over a shell. While shown it
// takes every key of the shell (UP, DOWN, LEFT and RIGHT move among its buttons, SELECT
// presses one, CLEAR closes it); the shell's own focus is left as it was and shows again when
// the dialog closes. The action listener hears once per close: the pressed button's label,
// or null when CLEAR or the display time closed it.
public class DialogComponent extends ContainerComponent implements GrabKeyListener {
    static final int MARGIN = 8;

    private String title;
    private String message;
    private ActionListener listener;
    private int displayTime;
    private Timer timer;
    DisplayTimeControl timerTask;
    private ShellComponent shell;
    private String[] lines = new String[0];

    public DialogComponent(String title, String message) {
        this.title = title == null ? "" : title;
        this.message = message == null ? "" : message;
    }

    public String getTitle() {
        return title;
    }

    public String getMessage() {
        return message;
    }

    public void setMessage(String message) {
        this.message = message == null ? "" : message;
        if (shell != null) {
            placeOver(shell);
        }
    }

    // A button in the row; the first one added takes the focus.
    public ButtonComponent addButton(String label) {
        ButtonComponent b = new ButtonComponent(label, new DialogActionListener(this));
        addComponent(b);
        return b;
    }

    public void setActionListener(ActionListener listener) {
        this.listener = listener;
    }

    public ActionListener getActionListener() {
        return listener;
    }

    // Milliseconds after show until the dialog closes by itself; 0 keeps it until a key does.
    public void setDisplayTime(int ms) {
        if (ms < 0) {
            throw new IllegalArgumentException("display time " + ms);
        }
        displayTime = ms;
    }

    public int getDisplayTime() {
        return displayTime;
    }

    public boolean isOpen() {
        return shell != null;
    }

    // Lays the dialog over the shell and gives it the keys.
    public void show(ShellComponent shell) {
        if (shell == null) {
            throw new NullPointerException("shell is null");
        }
        if (this.shell != null) {
            return;
        }
        this.shell = shell;
        placeOver(shell);
        shell.addPopup(this);
        shell.repaint();
        if (displayTime > 0) {
            timer = new Timer();
            timerTask = new DisplayTimeControl(this, shell.getDisplay());
            timer.schedule(timerTask, displayTime);
        }
    }

    // Takes the dialog away without telling the listener.
    public void close() {
        closeWith(null, false);
    }

    void closeWith(String label, boolean tell) {
        ShellComponent from = shell;
        if (from == null) {
            return;
        }
        shell = null;
        if (timer != null) {
            timer.cancel();
            timer = null;
        }
        timerTask = null;
        from.removePopup(this);
        // the focus mark below shows again
        from.repaint();
        if (tell && listener != null) {
            listener.action(this, label);
        }
    }

    public boolean grabKeyNotify(int type, int key) {
        keyNotify(type, key);
        return true;
    }

    public boolean keyNotify(int type, int key) {
        if (super.keyNotify(type, key)) {
            return true;
        }
        if (!pressed(type)) {
            return false;
        }
        if (key == EventQueue.KEY_LEFT) {
            return moveFocus(-1);
        }
        if (key == EventQueue.KEY_RIGHT) {
            return moveFocus(1);
        }
        if (key == EventQueue.KEY_CLEAR && type == EventQueue.KEY_PRESSED) {
            closeWith(null, true);
            return true;
        }
        return false;
    }

    // A dialog's focus is its own while it is shown.
    public boolean hasFocus() {
        return shell != null && shell.isShown();
    }

    boolean childHasFocus(Component c) {
        return focused == c && hasFocus();
    }

    private void placeOver(ShellComponent s) {
        Font f = getFont();
        int width = Math.max(0, s.w - 2 * MARGIN);
        lines = wrap(message, f, width - 8);
        int height = f.getHeight() + 4 + lines.length * f.getHeight() + 4;
        if (count > 0) {
            height += children[0].getPreferredHeight() + 4;
        }
        height = Math.min(height, s.h);
        place(MARGIN, Math.max(0, (s.h - height) / 2), width, height);
        layout();
    }

    public void layout() {
        if (count == 0) {
            return;
        }
        int bh = children[0].getPreferredHeight();
        int bw = (w - 4 - 4 * (count - 1)) / count;
        int left = 2;
        for (int i = 0; i < count; i++) {
            children[i].place(left, h - bh - 4, bw, bh);
            left += bw + 4;
        }
    }

    // The text cut into lines no wider than width, at blanks where one is near.
    static String[] wrap(String s, Font f, int width) {
        String[] out = new String[s.length() + 1];
        int n = 0;
        int start = 0;
        while (start < s.length()) {
            int end = start;
            int used = 0;
            int blank = -1;
            while (end < s.length() && s.charAt(end) != '\n') {
                int cw = f.charWidth(s.charAt(end));
                if (used + cw > width && end > start) {
                    break;
                }
                if (s.charAt(end) == ' ') {
                    blank = end;
                }
                used += cw;
                end++;
            }
            int next = end;
            if (end < s.length() && s.charAt(end) != '\n' && blank > start) {
                end = blank;
                next = blank + 1;
            } else if (end < s.length() && s.charAt(end) == '\n') {
                next = end + 1;
            }
            out[n++] = s.substring(start, end);
            start = next;
        }
        String[] result = new String[n];
        System.arraycopy(out, 0, result, 0, n);
        return result;
    }

    public void paint(Graphics g) {
        Decorator d = getDecorator();
        Font f = getFont();
        g.setColor(d.getBackground());
        g.fillRect(0, 0, w, h);
        g.setColor(d.getBarBackground());
        g.fillRect(0, 0, w, f.getHeight() + 4);
        g.setFont(f);
        g.setColor(d.getBarForeground());
        g.drawString(title, 4, 2, Graphics.TOP | Graphics.LEFT);
        g.setColor(d.getForeground());
        int top = f.getHeight() + 6;
        for (int i = 0; i < lines.length; i++) {
            g.drawString(lines[i], 4, top, Graphics.TOP | Graphics.LEFT);
            top += f.getHeight();
        }
        paintChildren(g);
        g.setColor(d.getBorderColor());
        g.drawRect(0, 0, w - 1, h - 1);
    }

    // The buttons' presses close the dialog with their label.
    static class DialogActionListener implements ActionListener {
        final DialogComponent dialog;

        DialogActionListener(DialogComponent dialog) {
            this.dialog = dialog;
        }

        public void action(Component source, Object data) {
            dialog.closeWith((String) data, true);
        }
    }

    // Closes the dialog once its display time has run out: the timer's thread only hands the
    // close to the Jlet's main thread, where the components live.
    static class DisplayTimeControl extends TimerTask {
        final DialogComponent dialog;
        final Display display;
        private boolean onMain;

        DisplayTimeControl(DialogComponent dialog, Display display) {
            this.dialog = dialog;
            this.display = display;
        }

        public void run() {
            if (!onMain) {
                onMain = true;
                display.callSerially(this);
                return;
            }
            // a key may have closed it, or it may have been shown again since
            if (dialog.timerTask == this) {
                dialog.closeWith(null, true);
            }
        }
    }
}
