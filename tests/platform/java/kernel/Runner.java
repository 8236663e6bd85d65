package kernel;

import org.kwis.msf.core.Kernel;
import org.kwis.msp.lcdui.Jlet;

// A system program that starts the program of its exec string (args[1], if any) with the
// rights of that program's own "__env__", and ends once it is the last program left.
public class Runner extends Jlet {
    protected void startApp(String[] args) {
        if (args.length > 1) {
            System.out.println("started " + Kernel.execute(args[1], null));
        }
        try {
            while (Kernel.getPrgInfo().length > 1) {
                Thread.sleep(5);
            }
        } catch (InterruptedException e) {
        }
        notifyDestroyed();
    }

    protected void destroyApp(boolean unconditional) {}
}
