package net;

import cnet.NetJlet;
import com.tolven.javax.microedition.io.socket;
import java.io.IOException;
import org.kwis.msf.io.Network;

// Several programs on the network. "parent <echo port>": the system program starts program 1,
// which starts 2, which starts 3, each with a socket; the handles of one program reach only
// programs below it; when program 1 ends, the sockets of 1 to 3 go and a thread of the parent
// parked on one of them wakes. "session": opens that stay pending until the test's session
// event.
public class Programs {
    static final int[] SLOT = {0, 1, 2, 3};
    static final int PARENT_PARKED = 4;
    static final int TWO_TRIED = 5;
    static final int ONE_TRIED = 6;
    static final int READER_DONE = 7;

    public static void main(String[] args) throws Exception {
        if (args[0].equals("parent")) {
            parent(Integer.parseInt(args[1]));
        } else if (args[0].equals("child")) {
            child(Integer.parseInt(args[1]), Integer.parseInt(args[2]));
        } else if (args[0].equals("session")) {
            session(args[1]);
        } else if (args[0].equals("billing")) {
            int started = Probe.start("/W/apps/net1/netclet.jar", "net.Programs", "billed " + args[1]);
            waitFor(1);
            System.out.println("program " + started + " done");
        } else if (args[0].equals("billed")) {
            billed(Integer.parseInt(args[1]));
        }
    }

    static void waitFor(int slot) throws InterruptedException {
        while (Probe.get(slot) == 0) {
            Thread.sleep(2);
        }
    }

    static String tryWrite(int fd) {
        try {
            return "" + new socket().sockwrite(fd, new byte[1], 0, 1);
        } catch (IOException e) {
            return e.toString();
        }
    }

    static void parent(int echo) throws Exception {
        System.out.println("parent connect " + Network.connect());
        socket own = Sockets.open(echo);
        int started = Probe.start("/W/apps/net1/netclet.jar", "net.Programs", "child 1 " + echo);
        waitFor(ONE_TRIED);
        // A thread of the parent parks on program 3's socket, which the parent may use.
        final int fd3 = Probe.get(3);
        Thread reader = new Thread() {
            public void run() {
                try {
                    new socket().sockread(fd3, new byte[4], 0, 4);
                    System.out.println("parent's reader returned");
                } catch (IOException e) {
                    System.out.println("parent's reader " + e);
                }
                Probe.put(READER_DONE, 1);
            }
        };
        reader.start();
        while ((Probe.state(fd3) & 4) == 0) {
            Thread.sleep(2);
        }
        Probe.put(PARENT_PARKED, 1);
        while (!Probe.stopPending()) {
            Thread.sleep(2);
        }
        Probe.stopEnd();
        for (int wait = 0; wait < 1000 && Probe.get(READER_DONE) == 0; wait++) {
            Thread.sleep(2);
        }
        if (Probe.get(READER_DONE) == 0) {
            System.out.println("the parent's reader still waits");
            System.exit(0);
        }
        System.out.println("program " + started + " ended: in use " + Probe.inUse() + ", attached "
                           + Probe.attachMask() + ", annunciator " + Probe.annunCall());
        own.close();
        Network.disconnect();
        System.out.println("detached, attached " + Probe.attachMask() + ", annunciator "
                           + Probe.annunCall());
    }

    static void child(int k, int echo) throws Exception {
        System.out.println("child " + k + " connect " + Network.connect());
        socket s = Sockets.open(echo);
        Probe.put(SLOT[k], Probe.fdOf(s));
        if (k < 3) {
            Probe.start("/W/apps/net" + (k + 1) + "/netclet.jar", "net.Programs",
                        "child " + (k + 1) + " " + echo);
            waitFor(SLOT[k + 1]);
        }
        if (k == 2) {
            int fd1 = Probe.get(1);
            System.out.println("program 2 with program 1's socket: Java " + tryWrite(fd1) + ", C "
                               + NetJlet.writeSlot((fd1 & 15) - 1));
            Probe.put(TWO_TRIED, 1);
        }
        if (k == 1) {
            waitFor(TWO_TRIED);
            int fd2 = Probe.get(2);
            System.out.println("program 1 with program 2's socket: Java " + tryWrite(fd2) + ", C "
                               + NetJlet.writeSlot((fd2 & 15) - 1));
            Probe.put(ONE_TRIED, 1);
            waitFor(PARENT_PARKED);
            System.exit(0);
        }
        for (;;) {
            Thread.sleep(1000);
        }
    }

    // A program without access bit 2: its sockets are billing sockets.
    static void billed(int echo) throws Exception {
        Network.connect();
        org.kwis.msf.io.Socket s = org.kwis.msf.io.URL.find("socket://127.0.0.1:" + echo);
        System.out.println(s.getClass().getName() + ", billed " + Probe.hasBill());
        s.getOutputStream().write('b');
        System.out.println("echo " + (char) s.getInputStream().read());
        s.close();
        System.out.println("closed, billed " + Probe.hasBill());
        Network.disconnect();
        Probe.put(1, 1);
    }

    static void session(String what) throws Exception {
        Probe.connectAnswer(-19);
        final String[] results = new String[2];
        Thread[] openers = new Thread[2];
        for (int i = 0; i < 2; i++) {
            final int which = i;
            openers[i] = new Thread() {
                public void run() {
                    results[which] = "" + Network.connect();
                    System.out.println("opener " + which + " " + results[which]);
                }
            };
            openers[i].start();
            Thread.sleep(20);
        }
        System.out.println("both asked, attached " + Probe.attachMask());
        Probe.connectAnswer(0);
        if (what.equals("opened")) {
            // Program 1 ends while the event is queued: the parent's open keeps its event.
            Probe.sessionEvent(1, 1);
        } else {
            Probe.sessionEvent(2, -1);
        }
        for (int i = 0; i < 2; i++) {
            for (int wait = 0; wait < 1000 && results[i] == null; wait++) {
                Thread.sleep(2);
            }
        }
        System.out.println("then attached " + Probe.attachMask());
        if (results[0] == null || results[1] == null) {
            System.out.println("an opener still waits");
            System.exit(0);
        }
    }
}
