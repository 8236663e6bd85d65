package kernel;

import org.kwis.msf.core.Kernel;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;

// Started by kernel.Parent: prints its arguments, may stop neither its parent nor the library
// it loads, starts a sibling of its own archive, then tells its parent that it runs.
public class Child extends Jlet {
    protected void startApp(String[] args) {
        String line = "child running";
        for (int i = 0; i < args.length; i++) {
            line += " " + args[i];
        }
        System.out.println(line);
        int parent = Kernel.getParentPrgID();
        try {
            Kernel.stop(parent);
        } catch (SecurityException e) {
            System.out.println("child may not stop " + parent);
        }
        int library = Kernel.load("304:/W/k/kernel.jar", null);
        int[] types = Kernel.getPrgInfo();
        System.out.println("library " + library + " of type " + types[library]);
        try {
            Kernel.stop(library);
        } catch (SecurityException e) {
            System.out.println("child may not stop the library");
        }
        System.out.println("sibling " + Kernel.mExecute("kernel.Sibling", new String[] {"x"}));
        int[] ev = {EventQueue.USER_EVENT, 1, 0};
        EventQueue.postEvent(parent, ev);
    }

    protected void destroyApp(boolean unconditional) {}
}
