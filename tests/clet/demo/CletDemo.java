import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Jlet;

// A Jlet whose card is drawn and driven by its Clet (client.dll): a label, a list that the
// direction keys move through and a text that the digit keys type into. END ends it.
public class CletDemo extends Jlet {
    protected void startApp(String[] args) {
        Display.getDefaultDisplay().pushCard(new CletDemoCard(this));
    }

    protected void destroyApp(boolean unconditional) {
    }
}

class CletDemoCard extends Card {
    final Jlet jlet;

    static native void start();
    static native void paintComponents();
    static native int key(int type, int code);

    CletDemoCard(Jlet jlet) {
        this.jlet = jlet;
        start();
    }

    public void paint(Graphics g) {
        paintComponents();
    }

    public boolean keyNotify(int type, int code) {
        if (code == EventQueue.KEY_END) {
            System.out.println("demo: end");
            jlet.notifyDestroyed();
            return true;
        }
        return key(type, code) != 0;
    }
}
