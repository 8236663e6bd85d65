import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Jlet;

// The sample Jlet: a square that the direction keys move, SELECT recolours and the digits
// resize; END ends the program. Each change is also told on the console.
public class SampleJlet extends Jlet {
    protected void startApp(String[] args) {
        Display.getDefaultDisplay().pushCard(new SampleCard(this));
    }

    protected void destroyApp(boolean unconditional) {
    }
}

class SampleCard extends Card {
    static final int[] COLOURS = {0xF0C020, 0x40D060, 0xE04040, 0x40A0F0};
    static final int STEP = 8;
    static final int TOP = 40; // the square stays below the title band

    final Jlet jlet;
    int bx;
    int by;
    int size = 24;
    int colour;
    int digit = -1;

    SampleCard(Jlet jlet) {
        this.jlet = jlet;
        bx = (getWidth() - size) / 2;
        by = (getHeight() - size) / 2;
    }

    public void paint(Graphics g) {
        int w = getWidth();
        int h = getHeight();
        g.setColor(0x102040);
        g.fillRect(0, 0, w, h);

        g.setColor(0x2060A0);
        g.fillRect(0, 0, w, TOP - 4);
        g.setColor(0xFFFFFF);
        g.setFont(Font.getFont(Font.FACE_SYSTEM, Font.STYLE_BOLD, Font.SIZE_MEDIUM));
        g.drawString("Handemu sample", w / 2, 6, Graphics.HCENTER | Graphics.TOP);

        g.setColor(0x80A0C0);
        g.drawRect(2, TOP - 2, w - 5, h - TOP - 24);
        g.drawLine(2, h - 20, w - 3, h - 20);
        g.setFont(Font.getDefaultFont());
        String status = digit < 0 ? "keys: arrows, OK, 0-9, END" : "digit " + digit;
        g.drawString(status, 6, h - 18, Graphics.LEFT | Graphics.TOP);

        g.setColor(COLOURS[colour]);
        g.fillRect(bx, by, size, size);
        g.setColor(0xFFFFFF);
        g.drawArc(bx - 4, by - 4, size + 8, size + 8, 0, 360);
    }

    public boolean keyNotify(int type, int key) {
        if (type != EventQueue.KEY_PRESSED && type != EventQueue.KEY_REPEATED) {
            return false;
        }
        switch (key) {
        case EventQueue.KEY_UP:
            return move(0, -STEP);
        case EventQueue.KEY_DOWN:
            return move(0, STEP);
        case EventQueue.KEY_LEFT:
            return move(-STEP, 0);
        case EventQueue.KEY_RIGHT:
            return move(STEP, 0);
        case EventQueue.KEY_SELECT:
            colour = (colour + 1) % COLOURS.length;
            System.out.println("sample: colour " + colour);
            repaint(bx - 4, by - 4, size + 9, size + 9);
            return true;
        case EventQueue.KEY_END:
            System.out.println("sample: end");
            jlet.notifyDestroyed();
            return true;
        }
        if (key >= '0' && key <= '9') {
            int old = size;
            digit = key - '0';
            size = 12 + 6 * digit;
            bx += (old - size) / 2;
            by += (old - size) / 2;
            keepInside();
            System.out.println("sample: digit " + digit);
            repaint();
            return true;
        }
        return false;
    }

    private boolean move(int dx, int dy) {
        int oldX = bx;
        int oldY = by;
        bx += dx;
        by += dy;
        keepInside();
        System.out.println("sample: at " + bx + "," + by);
        // the old and the new place, ring included
        int x1 = Math.min(oldX, bx) - 4;
        int y1 = Math.min(oldY, by) - 4;
        int x2 = Math.max(oldX, bx) + size + 5;
        int y2 = Math.max(oldY, by) + size + 5;
        repaint(x1, y1, x2 - x1, y2 - y1);
        return true;
    }

    private void keepInside() {
        bx = Math.max(8, Math.min(bx, getWidth() - size - 8));
        by = Math.max(TOP + 4, Math.min(by, getHeight() - size - 28));
    }
}
