package files;

import org.kwis.msf.core.Kernel;

// The system program of the tests that need other programs: runs each program that an
// argument names as program 1, waits for it to end and confirms the stop. An argument is
// "dir:main:words": the archive "/W/apps/<dir>/files.jar", the main class ("J" the Jlet
// launcher with files.Cases, "C" files.CletCases) and its arguments with ',' for spaces.
public class Launch {
    static native int start(String archive, String mainClass, String arguments);
    static native boolean stopPending();
    static native boolean running(int slot);

    public static void main(String[] args) throws InterruptedException {
        for (int i = 0; i < args.length; i++) {
            runChild(args[i]);
        }
        // The clean-up of a Jlet may have started threads of this program.
        System.exit(0);
    }

    // Until the program is unloaded. An event dispatcher of this program, once a Jlet's
    // clean-up has started one, may complete the stop itself; else this does what it would do
    // with the exit notice.
    static void waitForEnd(int slot) throws InterruptedException {
        while (running(slot)) {
            if (stopPending()) {
                Kernel.notifyFinalStop(slot);
            } else {
                Thread.sleep(2);
            }
        }
    }

    static String archive(String dir) {
        return "/W/apps/" + dir + "/files.jar";
    }

    static void runChild(String word) throws InterruptedException {
        int first = word.indexOf(':');
        int second = word.indexOf(':', first + 1);
        String mainClass = word.substring(first + 1, second);
        String arguments = word.substring(second + 1).replace(',', ' ');
        if (mainClass.equals("J")) {
            mainClass = "org.kwis.msp.lcdui.Main";
            arguments = "files.Cases " + arguments;
        } else if (mainClass.equals("C")) {
            mainClass = "files.CletCases";
        }
        int slot = start(archive(word.substring(0, first)), mainClass, arguments);
        if (slot < 0) {
            System.out.println("start failed " + slot);
            return;
        }
        waitForEnd(slot);
    }
}
