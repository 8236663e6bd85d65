package lwc;

import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;
import org.kwis.msp.lwc.ActionListener;
import org.kwis.msp.lwc.ButtonComponent;
import org.kwis.msp.lwc.Command;
import org.kwis.msp.lwc.CommandBarComponent;
import org.kwis.msp.lwc.CommandListener;
import org.kwis.msp.lwc.Component;
import org.kwis.msp.lwc.DialogComponent;
import org.kwis.msp.lwc.FormComponent;
import org.kwis.msp.lwc.ShellComponent;

// A dialog over a form of two buttons and a command bar: it takes DOWN and SELECT while
// shown, the form's focus stays, and the keys are the form's again once it has closed. A
// second dialog closes by itself after 500 ms.
public class Dialogs extends Jlet implements ActionListener, CommandListener {
    Thread main;
    ShellComponent shell;
    FormComponent form;
    long shownAt;

    protected void startApp(String[] args) {
        main = Thread.currentThread();
        shell = new ShellComponent();
        form = new FormComponent();
        form.addComponent(new ButtonComponent("First", this));
        form.addComponent(new ButtonComponent("Second", this));
        shell.addComponent(form);
        CommandBarComponent bar = new CommandBarComponent(this);
        bar.addCommand(new Command("OK"));
        bar.addCommand(new Command("Back"));
        shell.addComponent(bar);
        shell.show();
        Display.getDefaultDisplay().addJletEventListener(new JletEventListener() {
            public void notifyEvent(int type, int p1, int p2) {
                if (type == EventQueue.USER_EVENT) {
                    step(p1);
                }
            }
        });

        DialogComponent d = new DialogComponent("Question", "Go on?");
        d.addButton("Yes");
        d.addButton("No");
        d.setActionListener(this);
        d.show(shell);
        System.out.println("shown, form focus " + focus());
        key(EventQueue.KEY_DOWN);
        key(EventQueue.KEY_SELECT);
        // the dialog is gone: the form's again
        key(EventQueue.KEY_DOWN);
        key(EventQueue.KEY_SELECT);
        key(EventQueue.KEY_SOFT1);
        key(EventQueue.KEY_SOFT2);
        post(1);
    }

    void step(int n) {
        if (n == 1) {
            DialogComponent d = new DialogComponent("Note", "Saved.");
            d.setDisplayTime(500);
            d.setActionListener(this);
            shownAt = System.currentTimeMillis();
            d.show(shell);
            key(EventQueue.KEY_UP); // taken by the dialog
        } else {
            notifyDestroyed();
        }
    }

    String focus() {
        Component c = form.getFocusedComponent();
        return c == null ? "none" : ((ButtonComponent) c).getLabel();
    }

    void key(int code) {
        int[] press = {EventQueue.KEY_EVENT, EventQueue.KEY_PRESSED, code, 0};
        int[] release = {EventQueue.KEY_EVENT, EventQueue.KEY_RELEASED, code, 0};
        getEventQueue().postEvent(press);
        getEventQueue().postEvent(release);
    }

    void post(int step) {
        int[] ev = {EventQueue.USER_EVENT, step, 0, 0};
        getEventQueue().postEvent(ev);
    }

    String where() {
        return Thread.currentThread() == main ? "main" : "OTHER";
    }

    public void action(Component source, Object data) {
        if (source instanceof DialogComponent) {
            DialogComponent d = (DialogComponent) source;
            String line = d.getTitle() + " closed with " + data + " " + where() + ", form focus "
                          + focus();
            if (d.getDisplayTime() > 0) {
                long shown = System.currentTimeMillis() - shownAt;
                line += ", after 500 ms " + (shown >= 500);
                post(2);
            }
            System.out.println(line);
        } else {
            System.out.println("form " + data + " " + where());
        }
    }

    public void commandAction(Command command, Component source) {
        System.out.println("command " + command.getLabel() + " " + where());
    }

    protected void destroyApp(boolean unconditional) {
    }
}
