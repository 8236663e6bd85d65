package kernel;

import org.kwis.msf.core.Kernel;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;

// Started from kernel.Child's own archive with its environment; reports to the application
// manager.
public class Sibling extends Jlet {
    protected void startApp(String[] args) {
        System.out.println("sibling " + Kernel.getPrgID() + " of " + Kernel.getParentPrgID() +
                           " running " + args[0] + " " + args[1] + " rights " +
                           Kernel.getAccessLevel());
        int[] ev = {EventQueue.USER_EVENT, 2, 0};
        EventQueue.postEvent(Kernel.getAMID(), ev);
    }

    protected void destroyApp(boolean unconditional) {}
}
