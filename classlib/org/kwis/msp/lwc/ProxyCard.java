package org.kwis.msp.lwc;

import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Graphics;

// The card a shell lives on: it hands the display's painting, keys, pointer and show
// notices to the shell.
public class ProxyCard extends Card {
    private final ShellComponent shell;

    public ProxyCard(ShellComponent shell) {
        if (shell == null) {
            throw new NullPointerException("shell is null");
        }
        this.shell = shell;
    }

    public ShellComponent getShellComponent() {
        return shell;
    }

    public void paint(Graphics g) {
        shell.paint(g);
    }

    public boolean keyNotify(int type, int key) {
        return shell.keyNotify(type, key);
    }

    public boolean pointerNotify(int type, int x, int y) {
        return shell.pointerNotify(type, x, y);
    }

    public void showNotify(boolean shown) {
        shell.shownChanged(shown);
    }
}
