package bench;

import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lwc.CheckboxComponent;
import org.kwis.msp.lwc.Component;
import org.kwis.msp.lwc.FormComponent;
import org.kwis.msp.lwc.ShellComponent;

// A form of 100 checkboxes that UP and DOWN scroll, and a card that draws the same frames by
// direct Graphics calls: the same rows, boxes, labels, focus mark and scrollbar, scrolled the
// same way, repainting the same areas. '#' swaps the two and puts the focus back on the top.
public class LwcScroll extends Jlet {
    static final int ROWS = 100;

    Display dis;
    ShellComponent shell;
    FormComponent form;
    DirectCard direct;
    boolean directShown;

    protected void startApp(String[] args) {
        dis = Display.getDefaultDisplay();
        shell = new ShellComponent() {
            public boolean keyNotify(int type, int key) {
                if (type == EventQueue.KEY_PRESSED && key == '#') {
                    swap();
                    return true;
                }
                if (key == EventQueue.KEY_END) {
                    notifyDestroyed();
                    return true;
                }
                return super.keyNotify(type, key);
            }
        };
        form = new FormComponent();
        for (int i = 0; i < ROWS; i++) {
            form.addComponent(new CheckboxComponent("Item " + i));
        }
        shell.addComponent(form);
        direct = new DirectCard();
        shell.show();
    }

    void swap() {
        form.getComponent(0).setFocus();
        form.setScrollPosition(0);
        if (directShown) {
            dis.removeCard(direct);
            shell.show();
        } else {
            shell.hide();
            direct.focus = 0;
            direct.scroll = 0;
            dis.pushCard(direct);
        }
        directShown = !directShown;
    }

    // The form's look drawn by hand, with the form's row geometry.
    class DirectCard extends Card {
        int focus;
        int scroll;
        final int rowH;
        final Font font = Font.getDefaultFont();

        DirectCard() {
            rowH = form.getComponent(0).getHeight();
        }

        int total() {
            return ROWS * rowH;
        }

        public boolean keyNotify(int type, int key) {
            if (type != EventQueue.KEY_PRESSED && type != EventQueue.KEY_REPEATED) {
                return true;
            }
            if (key == '#') {
                swap();
                return true;
            }
            if (key == EventQueue.KEY_END) {
                notifyDestroyed();
                return true;
            }
            int next = focus + (key == EventQueue.KEY_DOWN ? 1 : key == EventQueue.KEY_UP ? -1 : 0);
            if (next < 0 || next >= ROWS || next == focus) {
                return true;
            }
            int old = focus;
            focus = next;
            int top = focus * rowH;
            int h = getHeight();
            int offset = scroll;
            if (top + rowH - offset > h) {
                offset = top + rowH - h;
            }
            if (top < offset) {
                offset = top;
            }
            if (offset != scroll) {
                scroll = offset;
                repaint();
            } else {
                repaint(0, old * rowH - scroll, getWidth(), rowH);
                repaint(0, top - scroll, getWidth(), rowH);
            }
            return true;
        }

        public void paint(Graphics g) {
            int w = getWidth() - 4;
            int h = getHeight();
            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, getWidth(), h);
            int first = scroll / rowH;
            g.setFont(font);
            for (int i = first; i < ROWS && i * rowH - scroll < h; i++) {
                int y = i * rowH - scroll;
                int box = font.getHeight() - 2;
                g.setColor(0x808080);
                g.drawRect(2, y + 3, box - 1, box - 1);
                g.setColor(0x000000);
                g.drawString("Item " + i, box + 6, y + 2, Graphics.TOP | Graphics.LEFT);
                if (i == focus) {
                    g.setColor(0x2060A0);
                    g.drawRect(0, y, w - 1, rowH - 1);
                    g.drawRect(1, y + 1, w - 3, rowH - 3);
                }
            }
            g.setColor(0xC0C0C0);
            g.fillRect(w, 0, 4, h);
            g.setColor(0x2060A0);
            g.fillRect(w, scroll * h / total(), 4, Math.max(1, h * h / total()));
        }
    }

    protected void destroyApp(boolean unconditional) {
    }
}
