import com.tolven.oem.Telephony;
import org.kwis.msp.lcdui.Jlet;

// Vibrates for 300 ms, asks again while it runs, and ends a second later.
public class VibrateJlet extends Jlet {
    protected void startApp(String[] args) {
        Telephony.vibratorControl(1, 300);
        Telephony.vibratorControl(1, 300);
        System.out.println("vibrating");
        new Thread() {
            public void run() {
                try {
                    Thread.sleep(1000);
                } catch (InterruptedException e) {
                }
                System.out.println("done");
                notifyDestroyed();
            }
        }.start();
    }

    protected void destroyApp(boolean unconditional) {
    }
}
