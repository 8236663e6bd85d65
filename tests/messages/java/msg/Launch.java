package msg;

import org.kwis.msf.core.Kernel;

// The system program of the tests: holds the channel or not, then runs each program an
// argument names as program 1 in turn and waits for its end. An argument is "dir:main:words"
// (the archive "/W/apps/<dir>/msg.jar", "J" the Jlet launcher with msg.Cases, "C"
// msg.CletCases, words with ',' for spaces); "hold" opens the channel here, "free" closes it,
// "probe" opens and closes it.
public class Launch {
    static native int start(String archive, String mainClass, String arguments);

    static native boolean stopPending();

    static native boolean running(int slot);

    public static void main(String[] args) throws InterruptedException {
        com.tolven.javax.microedition.io.sms held = null;
        for (int i = 0; i < args.length; i++) {
            String word = args[i];
            try {
                if (word.equals("hold")) {
                    held = new com.tolven.javax.microedition.io.sms().open("SHORTMSG", 0);
                    System.out.println("held");
                } else if (word.equals("free")) {
                    held.close();
                    System.out.println("freed");
                } else if (word.equals("probe")) {
                    new com.tolven.javax.microedition.io.sms().open("SHORTMSG", 0).close();
                    System.out.println("probe opened");
                } else {
                    runChild(word);
                }
            } catch (Exception e) {
                System.out.println(word + " " + e);
            }
        }
        System.exit(0);
    }

    static void runChild(String word) throws InterruptedException {
        int first = word.indexOf(':');
        int second = word.indexOf(':', first + 1);
        String mainClass = word.substring(first + 1, second);
        String arguments = word.substring(second + 1).replace(',', ' ');
        if (mainClass.equals("J")) {
            mainClass = "org.kwis.msp.lcdui.Main";
            arguments = "msg.Cases " + arguments;
        } else if (mainClass.equals("C")) {
            mainClass = "msg.CletCases";
        }
        int slot = start("/W/apps/" + word.substring(0, first) + "/msg.jar", mainClass, arguments);
        if (slot < 0) {
            System.out.println("start failed " + slot);
            return;
        }
        while (running(slot)) {
            if (stopPending()) {
                Kernel.notifyFinalStop(slot);
            } else {
                Thread.sleep(2);
            }
        }
    }
}
