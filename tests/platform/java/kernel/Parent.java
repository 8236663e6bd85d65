package kernel;

import org.kwis.msf.core.Kernel;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;

// The system program of the kernel tests: refuses malformed exec strings, starts kernel.Child
// and, once the child and its sibling report, stops the child while it holds the Jlet table's
// monitor, so that the stop stays pending until the block ends; then it hears CHILDSTOP_EVENT
// for each program the stop ended.
public class Parent extends Jlet implements JletEventListener {
    static final String JAR = ":/W/k/kernel.jar";
    int child = -1;
    int reports = 0;

    public void notifyEvent(int type, int p1, int p2) {
        if (type == EventQueue.USER_EVENT && ++reports == 2) {
            synchronized (Jlet.class) {
                Kernel.stop(child);
                System.out.println("while stopping " +
                                   Kernel.execute("104kernel.Child" + JAR, null));
            }
        } else if (type == EventQueue.CHILDSTOP_EVENT) {
            System.out.println("stopped " + p1 + " value " + p2);
            if (p1 == child) { // the last: the stop goes from the top down
                try {
                    Kernel.stop(3);
                } catch (IllegalArgumentException e) {
                    System.out.println("no program 3: " + e);
                }
                notifyDestroyed();
            }
        }
    }

    protected void startApp(String[] args) {
        Display.getDefaultDisplay().addJletEventListener(this);
        String longClass = "";
        for (int i = 0; i < 128; i++) {
            longClass += "a";
        }
        String[] bad = {"304kernel.Child" + JAR,
                        "1x4kernel.Child" + JAR,
                        "104kernel.Child/W/k/kernel.jar",
                        "104" + JAR,
                        "104" + longClass + JAR,
                        "104kernel.Child:",
                        "104kernel.Child:/tmp/kernel.jar",
                        "104kernel.Child:/W/k/../k/kernel.jar",
                        null};
        for (int i = 0; i < bad.length; i++) {
            try {
                System.out.println("accepted " + Kernel.execute(bad[i], null));
            } catch (IllegalArgumentException e) {
                System.out.println("refused " + i);
            }
        }
        child = Kernel.execute("104kernel.Child" + JAR, new String[] {"one", "two"});
        System.out.println("child " + child);
    }

    protected void destroyApp(boolean unconditional) {}
}
