package serial;

import com.tolven.javax.microedition.io.SerialStack;
import com.tolven.javax.microedition.io.comm;
import cserial.SerialJlet;
import java.io.IOException;

// Serial ports of several programs. "parent": the system program waits for a program's end
// (getExitAppID) and starts program 1, which starts program 2; the port goes back and forth
// between them through Java and C, and a handle reaches only its program and those below it;
// the end of program 1 closes program 2's port and answers the wait; a program without the
// serial right cannot open.
public class Programs {
    static final int WAIT_ANSWERED = 0;
    static final int ONE_JAVA = 1;
    static final int TWO_TRIED_JAVA = 2;
    static final int ONE_C = 3;
    static final int TWO_TRIED_C = 4;
    static final int TWO_JAVA = 5;
    static final int ONE_TRIED_JAVA = 6;
    static final int TWO_C = 7;

    public static void main(String[] args) throws Exception {
        if (args[0].equals("parent")) {
            parent();
        } else if (args[0].equals("one")) {
            one();
        } else if (args[0].equals("two")) {
            two();
        } else if (args[0].equals("noright")) {
            noRight();
        }
    }

    static void waitFor(int slot) throws InterruptedException {
        while (Probe.get(slot) == 0) {
            Thread.sleep(2);
        }
    }

    static String tryWrite(int fd) {
        try {
            return "" + new comm().SIOTransmit0(fd, new byte[1], 0, 1);
        } catch (IOException e) {
            return e.toString();
        }
    }

    static void stopped() throws InterruptedException {
        while (!Probe.stopPending()) {
            Thread.sleep(2);
        }
        Probe.stopEnd();
    }

    static void parent() throws Exception {
        Thread waiter = new Thread() {
            public void run() {
                try {
                    System.out.println("program " + SerialStack.getExitAppID() + " has ended");
                } catch (IOException e) {
                    System.out.println("exit wait " + e);
                }
                Probe.put(WAIT_ANSWERED, 1);
            }
        };
        waiter.start();
        Thread.sleep(20);
        System.out.println("after the boot the wait goes on: " + (Probe.get(WAIT_ANSWERED) == 0));
        Probe.start("/W/apps/serial1/serial.jar", "serial.Programs", "one");
        stopped();
        waitFor(WAIT_ANSWERED);
        System.out.println("in use " + Probe.inUse() + ", port open " + Probe.portOpen());
        Probe.start("/W/apps/serial0/serial.jar", "serial.Programs", "noright");
        stopped();
    }

    static void one() throws Exception {
        comm java = (comm) new comm().parseURI("1");
        Probe.put(ONE_JAVA, Probe.fdOf(java));
        Probe.start("/W/apps/serial2/serial.jar", "serial.Programs", "two");
        waitFor(TWO_TRIED_JAVA);
        java.close();
        int c = SerialJlet.open("baudrate=57600");
        Probe.put(ONE_C, c + 1);
        waitFor(TWO_TRIED_C);
        SerialJlet.close(c);
        waitFor(TWO_JAVA);
        System.out.println("program 1 with program 2's Java handle: " + tryWrite(Probe.get(TWO_JAVA)));
        Probe.put(ONE_TRIED_JAVA, 1);
        waitFor(TWO_C);
        System.out.println("program 1 with program 2's C handle: "
                           + SerialJlet.write(Probe.get(TWO_C) - 1));
        System.exit(0);
    }

    static void two() throws Exception {
        System.out.println("program 2 with program 1's Java handle: "
                           + tryWrite(Probe.get(ONE_JAVA)));
        Probe.put(TWO_TRIED_JAVA, 1);
        waitFor(ONE_C);
        System.out.println("program 2 with program 1's C handle: "
                           + SerialJlet.write(Probe.get(ONE_C) - 1));
        Probe.put(TWO_TRIED_C, 1);
        // The port is free once program 1 has closed it.
        comm java = null;
        while (java == null) {
            try {
                java = (comm) new comm().parseURI("1");
            } catch (IOException e) {
                Thread.sleep(2);
            }
        }
        Probe.put(TWO_JAVA, Probe.fdOf(java));
        waitFor(ONE_TRIED_JAVA);
        java.close();
        Probe.put(TWO_C, SerialJlet.open("") + 1);
        for (;;) {
            Thread.sleep(1000);
        }
    }

    static void noRight() {
        System.out.println("without the right: C " + SerialJlet.open(""));
        try {
            new comm().parseURI("1");
            System.out.println("without the right: Java opened");
        } catch (Exception e) {
            System.out.println("without the right: Java " + e);
        }
        System.exit(0);
    }
}
