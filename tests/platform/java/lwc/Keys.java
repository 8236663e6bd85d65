package lwc;

import java.util.Calendar;
import java.util.Date;

import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;
import org.kwis.msp.lwc.ActionListener;
import org.kwis.msp.lwc.ButtonComponent;
import org.kwis.msp.lwc.ChangeListener;
import org.kwis.msp.lwc.CheckboxComponent;
import org.kwis.msp.lwc.CheckboxGroup;
import org.kwis.msp.lwc.ComboComponent;
import org.kwis.msp.lwc.Command;
import org.kwis.msp.lwc.CommandBarComponent;
import org.kwis.msp.lwc.CommandListener;
import org.kwis.msp.lwc.Component;
import org.kwis.msp.lwc.ConstraintChecker;
import org.kwis.msp.lwc.DateFieldComponent;
import org.kwis.msp.lwc.FormComponent;
import org.kwis.msp.lwc.ListComponent;
import org.kwis.msp.lwc.ShellComponent;
import org.kwis.msp.lwc.TextBoxComponent;
import org.kwis.msp.lwc.TextComponent;
import org.kwis.msp.lwc.TextFieldComponent;

// Each argument "kind:keys" builds a form holding that kind of component, focuses it and
// queues the keys as handset events; every listener call prints the new state and whether it
// came on the Jlet's main thread. Keys: U D L R (arrows), S (SELECT), C (CLEAR), [ and ]
// (SOFT1, SOFT2), digits, '*' and '#' (pressed and released); '~' types a Hangul syllable
// and any other character is typed as it is.
public class Keys extends Jlet implements ChangeListener, ActionListener, CommandListener {
    static final int NEXT = EventQueue.USER_EVENT;

    Display dis;
    Thread main;
    String[] cases;
    ShellComponent shell;

    protected void startApp(String[] args) {
        main = Thread.currentThread();
        dis = Display.getDefaultDisplay();
        cases = args;
        dis.addJletEventListener(new JletEventListener() {
            public void notifyEvent(int type, int p1, int p2) {
                if (type == NEXT) {
                    next(p1);
                }
            }
        });
        post(NEXT, 1, 0);
    }

    void post(int type, int p1, int p2) {
        int[] ev = {type, p1, p2, 0};
        if (!getEventQueue().postEvent(ev)) {
            System.out.println("queue full");
        }
    }

    String where() {
        return Thread.currentThread() == main ? "main" : "OTHER";
    }

    public void changed(Component source, Object value) {
        String shown;
        if (value instanceof Date) {
            Calendar c = Calendar.getInstance();
            c.setTime((Date) value);
            shown = c.get(Calendar.YEAR) + "-" + (c.get(Calendar.MONTH) + 1) + "-"
                    + c.get(Calendar.DAY_OF_MONTH);
        } else {
            shown = escaped(String.valueOf(value));
        }
        System.out.println(name(source) + " changed " + shown + " " + where());
    }

    static String escaped(String s) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c < 0x80) {
                b.append(c);
            } else {
                b.append("\\u").append(Integer.toHexString(c));
            }
        }
        return b.toString();
    }

    public void action(Component source, Object data) {
        System.out.println(name(source) + " action " + data + " " + where());
    }

    public void commandAction(Command command, Component source) {
        System.out.println("command " + command.getLabel() + " " + where());
    }

    String name(Component c) {
        if (c instanceof CheckboxComponent) {
            return ((CheckboxComponent) c).getLabel();
        }
        String s = c.getClass().getName();
        return s.substring(s.lastIndexOf('.') + 1);
    }

    void next(int index) {
        if (shell != null) {
            shell.hide();
            shell = null;
        }
        if (index >= cases.length) { // element 0 is the Jlet's class
            notifyDestroyed();
            return;
        }
        String c = cases[index];
        int colon = c.indexOf(':');
        String kind = c.substring(0, colon);
        String keys = c.substring(colon + 1);
        System.out.println("case " + c);
        shell = new ShellComponent();
        FormComponent form = new FormComponent();
        shell.addComponent(form);
        Component focus = build(kind, form);
        shell.show();
        if (focus != null) {
            focus.setFocus();
        }
        for (int i = 0; i < keys.length(); i++) {
            char k = keys.charAt(i);
            int code = code(k);
            if (k == '~') {
                post(EventQueue.KEY_EVENT, EventQueue.KEY_TYPED, 0xD55C); // a Hangul syllable
            } else if (code == 0) {
                post(EventQueue.KEY_EVENT, EventQueue.KEY_TYPED, k);
            } else {
                post(EventQueue.KEY_EVENT, EventQueue.KEY_PRESSED, code);
                post(EventQueue.KEY_EVENT, EventQueue.KEY_RELEASED, code);
            }
        }
        post(NEXT, index + 1, 0);
    }

    static int code(char k) {
        switch (k) {
        case 'U': return EventQueue.KEY_UP;
        case 'D': return EventQueue.KEY_DOWN;
        case 'L': return EventQueue.KEY_LEFT;
        case 'R': return EventQueue.KEY_RIGHT;
        case 'S': return EventQueue.KEY_SELECT;
        case 'C': return EventQueue.KEY_CLEAR;
        case '[': return EventQueue.KEY_SOFT1;
        case ']': return EventQueue.KEY_SOFT2;
        default:
            return (k >= '0' && k <= '9') || k == '*' || k == '#' ? k : 0;
        }
    }

    // The components of a case in the form; the one to focus.
    Component build(String kind, FormComponent form) {
        if (kind.equals("check")) {
            CheckboxComponent a = new CheckboxComponent("A");
            a.setChangeListener(this);
            form.addComponent(a);
            return a;
        }
        if (kind.equals("group")) {
            CheckboxGroup g = new CheckboxGroup();
            CheckboxComponent a = new CheckboxComponent("A", false, g);
            CheckboxComponent b = new CheckboxComponent("B", false, g);
            a.setChangeListener(this);
            b.setChangeListener(this);
            form.addComponent(a);
            form.addComponent(b);
            return a;
        }
        if (kind.equals("combo")) {
            ComboComponent combo = new ComboComponent(new String[] {"one", "two", "three"});
            combo.setChangeListener(this);
            form.addComponent(combo);
            return combo;
        }
        if (kind.equals("button")) {
            ButtonComponent b = new ButtonComponent("OK", this);
            form.addComponent(b);
            return b;
        }
        if (kind.equals("list")) {
            ListComponent list = new ListComponent(new String[] {"a", "b", "c"}, 3);
            list.setChangeListener(this);
            list.setActionListener(this);
            form.addComponent(list);
            return list;
        }
        if (kind.equals("text") || kind.equals("digits")) {
            TextComponent t = new TextComponent("", 4, kind.equals("text")
                                                ? ConstraintChecker.ANY
                                                : ConstraintChecker.NUMERIC);
            t.getInputMethodHandler().setCurrentMode(0);
            t.setChangeListener(this);
            form.addComponent(t);
            return t;
        }
        if (kind.equals("field")) {
            TextFieldComponent t = new TextFieldComponent("Name", "", 8, ConstraintChecker.ANY);
            t.getInputMethodHandler().setCurrentMode(0);
            t.setChangeListener(this);
            form.addComponent(t);
            return t;
        }
        if (kind.equals("box")) {
            TextBoxComponent t = new TextBoxComponent("", 16, 2);
            t.setChangeListener(this);
            form.addComponent(t);
            return t;
        }
        if (kind.equals("date")) {
            Calendar c = Calendar.getInstance();
            c.set(2024, Calendar.JANUARY, 31);
            DateFieldComponent d = new DateFieldComponent(c.getTime());
            d.setChangeListener(this);
            form.addComponent(d);
            return d;
        }
        if (kind.equals("command")) {
            CommandBarComponent bar = new CommandBarComponent(this);
            bar.addCommand(new Command("OK"));
            bar.addCommand(new Command("Back"));
            shell.addComponent(bar);
            return null;
        }
        throw new IllegalArgumentException(kind);
    }

    protected void destroyApp(boolean unconditional) {
    }
}
