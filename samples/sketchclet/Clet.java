import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;

// The Jlet of a Clet: its client.dll does the work through six natives. Keys reach it as the
// C API's types (2 press, 3 release, 4 repeat); program events 4097 to 4099 as they come.
public class Clet extends Jlet {
    native void startClet(String[] args);
    native void pauseClet();
    native void destroyClet();
    native void resumeClet();
    native void paintClet(int x, int y, int w, int h);
    native void handleInput(int type, int p1, int p2);

    protected void startApp(String[] args) {
        CletCard card = new CletCard(this);
        Display display = Display.getDefaultDisplay();
        display.addJletEventListener(card);
        startClet(args == null ? new String[0] : args);
        display.pushCard(card);
    }

    protected void pauseApp() {
        pauseClet();
    }

    protected void resumeApp() {
        resumeClet();
    }

    protected void destroyApp(boolean unconditional) {
        destroyClet();
    }
}

class CletCard extends Card implements JletEventListener {
    final Clet clet;

    CletCard(Clet clet) {
        this.clet = clet;
    }

    public void paint(Graphics g) {
        clet.paintClet(0, 0, getWidth(), getHeight());
    }

    public boolean keyNotify(int type, int key) {
        int cType;
        if (type == EventQueue.KEY_PRESSED) {
            cType = 2;
        } else if (type == EventQueue.KEY_RELEASED) {
            cType = 3;
        } else if (type == EventQueue.KEY_REPEATED) {
            cType = 4;
        } else {
            return false;
        }
        clet.handleInput(cType, key, 0);
        return true;
    }

    public void notifyEvent(int type, int p1, int p2) {
        if (type >= 4097 && type <= 4099) {
            clet.handleInput(type, p1, p2);
        }
    }
}
