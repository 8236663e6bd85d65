import org.kwis.msp.lcdui.Jlet;

// A Jlet that ends itself at once: the launcher ends the program with status 0.
public class DestroyedJlet extends Jlet {
    protected void startApp(String[] args) {
        System.out.println("destroying myself");
        notifyDestroyed();
    }

    protected void destroyApp(boolean unconditional) {
    }
}
