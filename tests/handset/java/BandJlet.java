import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Jlet;

// Tells its heap figures, and keeps 100 KB more of the heap at each press of 5; END ends it.
public class BandJlet extends Jlet {
    static byte[][] kept = new byte[8][];
    static int keptCount;

    static void tell(String what) {
        Runtime r = Runtime.getRuntime();
        System.out.println("band: " + what + " free " + r.freeMemory() + " total " + r.totalMemory());
    }

    protected void startApp(String[] args) {
        Display.getDefaultDisplay().pushCard(new Card() {
            public void paint(Graphics g) {
                g.setColor(0x204060);
                g.fillRect(0, 0, getWidth(), getHeight());
                tell("painted");
            }

            public boolean keyNotify(int type, int key) {
                if (type != EventQueue.KEY_PRESSED) {
                    return false;
                }
                if (key == EventQueue.KEY_NUM5 && keptCount < kept.length) {
                    kept[keptCount++] = new byte[100 * 1024];
                    tell("kept " + keptCount * 100 + " KB");
                } else if (key == EventQueue.KEY_END) {
                    notifyDestroyed();
                }
                return true;
            }
        });
    }

    protected void destroyApp(boolean unconditional) {
    }
}
