import org.kwis.msp.lcdui.Jlet;

// startApp throws: the launcher's main ends by the exception, and with it the program (1),
// although the event dispatcher still runs.
public class ThrowingJlet extends Jlet {
    protected void startApp(String[] args) {
        throw new RuntimeException("startApp fails");
    }

    protected void destroyApp(boolean unconditional) {
    }
}
