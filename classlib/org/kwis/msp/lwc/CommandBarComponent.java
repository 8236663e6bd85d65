package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;

// The bar over the soft keys: the first command on the left over SOFT1, the second on the
// right over SOFT2. A soft key press fires its command once through the command listener.
public class CommandBarComponent extends Component {
    private final Command[] commands = new Command[2];
    private CommandListener listener;

    public CommandBarComponent() {
    }

    public CommandBarComponent(CommandListener listener) {
        this.listener = listener;
    }

    // Puts the command in the first free place.
    public void addCommand(Command command) {
        if (command == null) {
            throw new NullPointerException("command is null");
        }
        for (int i = 0; i < commands.length; i++) {
            if (commands[i] == null) {
                setCommand(i, command);
                return;
            }
        }
        throw new IllegalStateException("no room for a command");
    }

    // place 0 is SOFT1's, 1 SOFT2's; null empties it.
    public void setCommand(int place, Command command) {
        if (place < 0 || place >= commands.length) {
            throw new IllegalArgumentException("place " + place);
        }
        commands[place] = command;
        repaint();
    }

    public Command getCommand(int place) {
        if (place < 0 || place >= commands.length) {
            throw new IllegalArgumentException("place " + place);
        }
        return commands[place];
    }

    public void removeCommand(Command command) {
        for (int i = 0; i < commands.length; i++) {
            if (commands[i] == command) {
                setCommand(i, null);
            }
        }
    }

    public void setCommandListener(CommandListener listener) {
        this.listener = listener;
    }

    public CommandListener getCommandListener() {
        return listener;
    }

    public boolean keyNotify(int type, int key) {
        int place = key == EventQueue.KEY_SOFT1 ? 0 : key == EventQueue.KEY_SOFT2 ? 1 : -1;
        if (place < 0 || commands[place] == null) {
            return false;
        }
        if (type == EventQueue.KEY_PRESSED && listener != null) {
            listener.commandAction(commands[place], this);
        }
        return true;
    }

    public boolean pointerNotify(int type, int x, int y) {
        if (type == EventQueue.POINTER_RELEASED) {
            keyNotify(EventQueue.KEY_PRESSED, x < w / 2 ? EventQueue.KEY_SOFT1
                                                        : EventQueue.KEY_SOFT2);
        }
        return true;
    }

    protected int contentHeight() {
        return getFont().getHeight();
    }

    public void paint(Graphics g) {
        Decorator d = getDecorator();
        g.setColor(d.getBarBackground());
        g.fillRect(0, 0, w, h);
        Font f = getFont();
        g.setFont(f);
        g.setColor(d.getBarForeground());
        int top = (h - f.getHeight()) / 2;
        if (commands[0] != null) {
            g.drawString(commands[0].getLabel(), 4, top, Graphics.TOP | Graphics.LEFT);
        }
        if (commands[1] != null) {
            g.drawString(commands[1].getLabel(), w - 4, top, Graphics.TOP | Graphics.RIGHT);
        }
    }
}
