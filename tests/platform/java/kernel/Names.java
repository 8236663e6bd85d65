package kernel;

import org.kwis.msf.core.Kernel;
import org.kwis.msp.lcdui.Jlet;

// The registry as Java sees it: the program's own name and the exec strings of a few filters.
public class Names extends Jlet {
    static String list(String[] names) {
        if (names == null) {
            return "null";
        }
        String s = names.length + ":";
        for (int i = 0; i < names.length; i++) {
            s += " " + names[i];
        }
        return s;
    }

    protected void startApp(String[] args) {
        System.out.println("name " + Kernel.getPrgName());
        System.out.println("all " + list(Kernel.getExecNames(null, null, null)));
        System.out.println("games " + list(Kernel.getExecNames(null, "game", null)));
        System.out.println("none " + list(Kernel.getExecNames("nobody", null, null)));
        notifyDestroyed();
    }

    protected void destroyApp(boolean unconditional) {}
}
