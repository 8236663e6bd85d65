package eventq;

import com.tolven.javax.microedition.io.InnerEventsInputStream;
import org.kwis.msf.core.Kernel;
import org.kwis.msp.lcdui.EventDispatcher;

// Reads the system event stream in the way the test asks (the first argument) and prints or
// hands over what it reads.
public class Stream {
    // Every record read, to the test.
    static native void take(int[] record);

    // Arms a display event timer.
    static native void arm(int n, int ms);

    // The program manager's pending stop, set and read by the test.
    static native void pend(int lowest);

    static native int pending();

    static int[] buf = new int[5];

    static String words(int[] r, int n) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < n; i++) {
            s.append(i == 0 ? "" : " ").append(r[i]);
        }
        return s.toString();
    }

    public static void main(String[] args) throws Exception {
        String mode = args[0];
        if (mode.equals("open")) {
            InnerEventsInputStream in = new InnerEventsInputStream();
            try {
                new InnerEventsInputStream();
                System.out.println("second open taken");
            } catch (Exception e) {
                System.out.println("second open: " + e);
            }
            in.close();
            try {
                in.close();
                System.out.println("second close taken");
            } catch (Exception e) {
                System.out.println("second close: " + e);
            }
            in = new InnerEventsInputStream();
            System.out.println("open again; bytes " + in.readByteArray());
            return;
        }
        if (mode.equals("stop")) {
            // Told of program 3's exit while the stop pending is from 2: both are ended.
            pend(2);
            Kernel.notifyFinalStop(3);
            System.out.println("pending " + pending());
            Kernel.notifyFinalStop(1);
            System.out.println("nothing pending " + pending());
            // The Java side's clean-up has started the event dispatcher thread.
            System.exit(0);
        }
        if (mode.equals("kernel")) {
            System.out.println("id " + Kernel.getPrgID() + " parent " + Kernel.getParentPrgID()
                               + " rights " + Integer.toHexString(Kernel.getAccessLevel()));
            return;
        }
        InnerEventsInputStream in = new InnerEventsInputStream();
        if (mode.equals("stream")) {
            // Until the closing record (code 999).
            System.out.println("reading");
            for (;;) {
                in.readIntArray(buf);
                if (buf[1] == 999) {
                    break;
                }
                take(buf);
            }
            System.out.println("done");
        } else if (mode.equals("blocked")) {
            System.out.println("reading");
            in.readIntArray(buf);
            System.out.println("record " + words(buf, 4));
            System.out.println("words " + in.readInt() + " " + in.readInt() + " " + in.readInt());
        } else if (mode.equals("posts")) {
            // A program's forged handset, extended and exit records, and one past the table.
            EventDispatcher.postEvent(-1, 1, 1, 53);
            EventDispatcher.postEvent(-2, 4, 1, 2);
            EventDispatcher.postEvent(-3, 200, 0, 0);
            EventDispatcher.postEvent(4, 4097, 0, 0);
            EventDispatcher.postEvent(0, 4097, 7, 8);
            EventDispatcher.postEvent(-1, 42, 1, 0);
            EventDispatcher.postEvent(3, 1, 1, 53);
            in.readIntArray(buf);
            System.out.println("first " + words(buf, 4));
            in.readIntArray(buf);
            System.out.println("second " + words(buf, 4));
        } else if (mode.equals("timers")) {
            // Timer 2 is armed again before it fires: one record, at its second time.
            arm(2, 300);
            arm(1, 100);
            arm(2, 10);
            arm(3, 200);
            for (int i = 0; i < 3; i++) {
                in.readIntArray(buf);
                System.out.println("timer " + words(buf, 3));
            }
            // An unknown timer number arms nothing; the next record is the window's.
            arm(4, 1);
            arm(0, 1);
            System.out.println("waiting for a key");
            in.readIntArray(buf);
            System.out.println("then " + words(buf, 4));
            arm(1, 300);
            long start = System.currentTimeMillis();
            System.out.println("armed");
            in.readIntArray(buf);
            System.out.println("after suspend " + words(buf, 3) + " in "
                               + (System.currentTimeMillis() - start));
        }
    }
}
