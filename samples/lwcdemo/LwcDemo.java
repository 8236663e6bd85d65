import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lwc.ActionListener;
import org.kwis.msp.lwc.AnnunciatorComponent;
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
import org.kwis.msp.lwc.DialogComponent;
import org.kwis.msp.lwc.FormComponent;
import org.kwis.msp.lwc.ImageComponent;
import org.kwis.msp.lwc.LabelComponent;
import org.kwis.msp.lwc.ListComponent;
import org.kwis.msp.lwc.ProgressComponent;
import org.kwis.msp.lwc.ShellComponent;
import org.kwis.msp.lwc.TextBoxComponent;
import org.kwis.msp.lwc.TextComponent;
import org.kwis.msp.lwc.TextFieldComponent;
import org.kwis.msp.lwc.TickerComponent;

// A form holding each kind of lightweight component under the annunciator and a ticker, with
// a command bar over the soft keys (SOFT1 shows a dialog, SOFT2 ends the demo). What the user
// changes is printed as "demo: ..." lines.
public class LwcDemo extends Jlet implements ChangeListener, ActionListener, CommandListener {
    ShellComponent shell;
    FormComponent form;
    TextComponent text;
    ComboComponent combo;
    ProgressComponent progress;
    boolean ready;

    // The form tells where its focus went and how far it has scrolled.
    class DemoForm extends FormComponent {
        public void setFocusedComponent(Component c) {
            Component old = getFocusedComponent();
            super.setFocusedComponent(c);
            if (old != getFocusedComponent()) {
                System.out.println("demo: focus " + indexOf(c) + " " + name(c) + " scroll "
                                   + getScrollPosition());
            }
        }
    }

    class DemoCombo extends ComboComponent {
        DemoCombo(String[] entries) {
            super(entries);
        }

        public boolean keyNotify(int type, int key) {
            boolean used = super.keyNotify(type, key);
            if (used && isPopupShown()) {
                System.out.println("demo: combo open");
            }
            return used;
        }
    }

    protected void startApp(String[] args) {
        shell = new ShellComponent() {
            public void paint(Graphics g) {
                super.paint(g);
                if (!ready) {
                    ready = true;
                    System.out.println("demo: ready, mode "
                                       + text.getInputMethodHandler().getCurrentModeName());
                }
            }
        };
        shell.addComponent(new AnnunciatorComponent());
        shell.addComponent(new TickerComponent("Handemu lightweight components: Down moves "
                                               + "the focus, SELECT acts"));
        form = new DemoForm();
        form.addComponent(new LabelComponent("Components"));
        CheckboxGroup group = new CheckboxGroup();
        add(new CheckboxComponent("Alpha", false, group));
        add(new CheckboxComponent("Beta", false, group));
        add(new CheckboxComponent("Sound"));
        combo = new DemoCombo(new String[] {"Red", "Green", "Blue"});
        add(combo);
        add(new ButtonComponent("Press"));
        text = new TextComponent("", 20, ConstraintChecker.ANY);
        text.getInputMethodHandler().setCurrentMode(0); // EN/S
        add(text);
        add(new TextFieldComponent("Name", "Kim", 12, ConstraintChecker.ANY));
        add(new TextBoxComponent("Several lines of text", 60, 2));
        add(new ListComponent(new String[] {"Apple", "Pear", "Plum"}, 3));
        add(new DateFieldComponent());
        progress = new ProgressComponent(10);
        progress.setValue(4);
        form.addComponent(progress);
        try {
            form.addComponent(new ImageComponent(Image.createImage("mode.bmp")));
        } catch (java.io.IOException e) {
            System.out.println("demo: no image " + e);
        }
        add(new ButtonComponent("Last"));
        shell.addComponent(form);
        CommandBarComponent bar = new CommandBarComponent(this);
        bar.addCommand(new Command("Info"));
        bar.addCommand(new Command("Exit"));
        shell.addComponent(bar);
        shell.show();
    }

    void add(Component c) {
        if (c instanceof CheckboxComponent) {
            ((CheckboxComponent) c).setChangeListener(this);
        } else if (c instanceof ComboComponent) {
            ((ComboComponent) c).setChangeListener(this);
        } else if (c instanceof ButtonComponent) {
            ((ButtonComponent) c).setActionListener(this);
        } else if (c instanceof TextComponent) {
            ((TextComponent) c).setChangeListener(this);
        } else if (c instanceof ListComponent) {
            ((ListComponent) c).setChangeListener(this);
            ((ListComponent) c).setActionListener(this);
        } else if (c instanceof DateFieldComponent) {
            ((DateFieldComponent) c).setChangeListener(this);
        }
        form.addComponent(c);
    }

    static String name(Component c) {
        if (c instanceof CheckboxComponent) {
            return ((CheckboxComponent) c).getLabel();
        }
        if (c instanceof ButtonComponent) {
            return ((ButtonComponent) c).getLabel();
        }
        if (c instanceof ComboComponent) {
            return "Combo";
        }
        String s = c.getClass().getName();
        return s.substring(s.lastIndexOf('.') + 1);
    }

    // Non-ASCII characters as \\u escapes, so that the console shows them whatever it is.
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

    public void changed(Component source, Object value) {
        if (source == combo) {
            System.out.println("demo: combo " + value + " " + combo.getSelectedItem());
        } else if (source instanceof TextComponent) {
            System.out.println("demo: text " + escaped((String) value));
            progress.setValue(((String) value).length() % 11);
        } else {
            System.out.println("demo: " + name(source) + " " + value);
        }
    }

    public void action(Component source, Object data) {
        System.out.println("demo: pressed " + escaped(String.valueOf(data)));
    }

    public void commandAction(Command command, Component source) {
        System.out.println("demo: command " + command.getLabel());
        if (command.getLabel().equals("Exit")) {
            notifyDestroyed();
            return;
        }
        DialogComponent d = new DialogComponent("Info", "The text is now: " + text.getText());
        d.addButton("OK");
        d.setActionListener(this);
        d.show(shell);
    }

    protected void destroyApp(boolean unconditional) {
    }
}
