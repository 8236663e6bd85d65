import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Jlet;

// Its card's paint never returns: the VM stays busy on the Jlet's main thread.
public class SpinJlet extends Jlet {
    static int turns;

    protected void startApp(String[] args) {
        Display.getDefaultDisplay().pushCard(new SpinCard());
    }

    protected void destroyApp(boolean unconditional) {
    }
}

class SpinCard extends Card {
    public void paint(Graphics g) {
        System.out.println("spinning in paint");
        for (;;) {
            SpinJlet.turns++;
        }
    }
}
