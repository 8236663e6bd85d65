import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Jlet;

// Paints once and waits for keys: every thread of the VM waits. END ends it.
public class IdleJlet extends Jlet {
    protected void startApp(String[] args) {
        Display.getDefaultDisplay().pushCard(new Card() {
            public void paint(Graphics g) {
                g.setColor(0x406020);
                g.fillRect(0, 0, getWidth(), getHeight());
                System.out.println("idle: painted");
            }

            public boolean keyNotify(int type, int key) {
                if (type == EventQueue.KEY_PRESSED && key == EventQueue.KEY_END) {
                    notifyDestroyed();
                }
                return true;
            }
        });
    }

    protected void destroyApp(boolean unconditional) {
    }
}
