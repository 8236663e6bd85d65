package org.kwis.msp.lcdui;

import java.util.Calendar;
import java.util.TimeZone;
import org.kwis.msf.core.Kernel;
import org.kwis.msf.core.Shared;

// The launcher of a Jlet: the program's main class, with the Jlet's class name first among
// its arguments. Runs the Jlet's event loop on the program's main thread until it is destroyed.
public class Main {
    public static void main(String[] args) {
        if (args == null || args.length == 0) {
            System.out.println("specify main Jlet class!!");
            return;
        }
        System.out.println("lcdui.Main Start :" + args[0]);
        Image.initialize();
        Calendar.initialize();
        TimeZone.initialize();
        Shared.initialize();

        Jlet jlet = null;
        try {
            jlet = (Jlet) Class.forName(args[0]).newInstance();
        } catch (Exception e) {
            System.out.println("cannot instantiate class " + args[0]);
            if (e instanceof ClassNotFoundException) {
                System.out.println(args[0] + " is not in the class path");
            } else if (e instanceof ClassCastException) {
                System.out.println(args[0] + " is not a Jlet");
            } else {
                System.out.println(e.toString());
            }
        }

        int parent = Kernel.getParentPrgID();
        if (parent >= 0) {
            int[] started = {EventQueue.CHILDSTART_EVENT, Kernel.getPrgID(), 0};
            EventQueue.postEvent(parent, started);
        }

        if (jlet == null) {
            System.exit(1);
        }
        // An exception from startApp or getNextEvent leaves main: the program then ends with
        // status 1 once no other thread of its own is left.
        EventQueue q = jlet.getEventQueue();
        jlet.startApp(args);
        int[] ev = new int[4];
        while (jlet.state != Jlet.DESTROYED) {
            q.getNextEvent(ev);
            try {
                q.dispatchEvent(ev);
            } catch (Exception e) {
                System.out.println("exception occured when dispatch event : " + e);
            }
        }
        System.exit(0);
    }
}
