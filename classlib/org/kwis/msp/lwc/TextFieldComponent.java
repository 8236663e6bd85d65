package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// A text shown in one framed line and edited in a popup: SELECT opens it (a digit key or a
// typed character opens it and types there); in the popup, SOFT1 takes the edited text (the
// change listener gets it when it differs) and SOFT2 leaves it as it was.
public class TextFieldComponent extends TextComponent {
    // Ends a text cut at the field's width.
    private static final char[] ELLIPSIS = {'.', '.', '.'};

    private String title;
    private TextPopup popup;

    public TextFieldComponent(String title, String text, int maxSize, int constraints) {
        super(text, maxSize, constraints);
        this.title = title == null ? "" : title;
    }

    public TextFieldComponent(String text, int maxSize) {
        this(null, text, maxSize, ConstraintChecker.ANY);
    }

    public String getTitle() {
        return title;
    }

    public void setTitle(String title) {
        this.title = title == null ? "" : title;
    }

    public boolean isPopupShown() {
        return popup != null;
    }

    public boolean keyNotify(int type, int key) {
        if (!isEditable() || type != EventQueue.KEY_PRESSED && type != EventQueue.KEY_TYPED) {
            return false;
        }
        if (type == EventQueue.KEY_PRESSED && key == EventQueue.KEY_SELECT) {
            openPopup();
            return true;
        }
        boolean typing = type == EventQueue.KEY_TYPED
                         || (key >= '0' && key <= '9') || key == '*' || key == '#';
        if (!typing) {
            return false;
        }
        openPopup();
        if (popup != null) {
            popup.editor.keyNotify(type, key);
        }
        return true;
    }

    // Opens the editing popup over the shell's lower part.
    public void openPopup() {
        ShellComponent shell = getShellComponent();
        if (shell == null || popup != null) {
            return;
        }
        ime.endComposition();
        popup = new TextPopup(this);
        int height = popup.getPreferredHeight();
        popup.place(0, Math.max(0, shell.h - height), shell.w, height);
        shell.addPopup(popup);
    }

    // The popup closed: take its text when told to.
    void popupClosed(boolean take) {
        TextPopup closing = popup;
        if (closing == null) {
            return;
        }
        closing.editor.ime.endComposition();
        popup = null;
        ShellComponent shell = closing.getShellComponent();
        if (shell != null) {
            shell.removePopup(closing);
        }
        String edited = closing.editor.getText();
        if (take && !edited.equals(getText())) {
            setText(edited);
            ChangeListener l = getChangeListener();
            if (l != null) {
                l.changed(this, edited);
            }
        }
        repaint();
    }

    public void showNotify(boolean shown) {
        if (!shown) {
            popupClosed(false);
        }
    }

    protected void paintContent(Graphics g) {
        Font f = getFont();
        int room = w - 2 * Decorator.INSET - 2;
        String shown = shownText(getText());
        if (f.stringWidth(shown) > room) {
            int cut = shown.length();
            int tail = f.charsWidth(ELLIPSIS, 0, ELLIPSIS.length);
            while (cut > 0 && f.substringWidth(shown, 0, cut) + tail > room) {
                cut--;
            }
            shown = shown.substring(0, cut) + new String(ELLIPSIS);
        }
        g.setFont(f);
        g.setColor(getDecorator().getForeground());
        g.drawString(shown, 1, 1, Graphics.TOP | Graphics.LEFT);
    }

    // The editor: the field's title, a copy of its text to edit and the OK and cancel commands
    // over the soft keys. It grabs the shell's keys while shown.
    static class TextPopup extends ContainerComponent implements GrabKeyListener {
        static final Command OK = new Command("\uD655\uC778", 1);
        static final Command CANCEL = new Command("\uCDE8\uC18C", 2);

        final TextFieldComponent field;
        final TextComponent editor;
        final CommandBarComponent bar;

        TextPopup(TextFieldComponent field) {
            this.field = field;
            if (field.getTitle().length() > 0) {
                addComponent(new LabelComponent(field.getTitle()));
            }
            editor = new TextComponent(field.getText(), field.getMaxSize(),
                                       field.getConstraints());
            editor.setTextFormatProcessor(field.getTextFormatProcessor());
            addComponent(editor);
            bar = new CommandBarComponent(new Action(field));
            bar.addCommand(OK);
            bar.addCommand(CANCEL);
            addComponent(bar);
            focused = editor;
        }

        public void layout() {
            layoutColumn(w);
        }

        public boolean grabKeyNotify(int type, int key) {
            if (!bar.keyNotify(type, key)) {
                editor.keyNotify(type, key);
            }
            return true;
        }

        public void paint(Graphics g) {
            Decorator d = getDecorator();
            super.paint(g);
            g.setColor(d.getBorderColor());
            g.drawLine(0, 0, w - 1, 0);
        }
    }

    // The popup's commands: OK takes the text, cancel leaves it.
    static class Action implements CommandListener {
        final TextFieldComponent field;

        Action(TextFieldComponent field) {
            this.field = field;
        }

        public void commandAction(Command command, Component source) {
            field.popupClosed(command == TextPopup.OK);
        }
    }
}
