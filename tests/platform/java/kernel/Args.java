package kernel;

import org.kwis.msf.core.Kernel;
import org.kwis.msp.lcdui.Jlet;

// Prints its id and arguments and ends.
public class Args extends Jlet {
    protected void startApp(String[] args) {
        String line = "program " + Kernel.getPrgID() + " args";
        for (int i = 0; i < args.length; i++) {
            line += " " + args[i];
        }
        System.out.println(line);
        notifyDestroyed();
    }

    protected void destroyApp(boolean unconditional) {}
}
