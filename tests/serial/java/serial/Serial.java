package serial;

import com.tolven.javax.microedition.io.ReturnObj;
import com.tolven.javax.microedition.io.SerialStack;
import com.tolven.javax.microedition.io.comm;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;

// Java on the serial port, the test holding the other end: "<case> [<argument>]". The test
// acts on the lines printed here (whenConsoleShows).
public class Serial {
    static comm open() throws IOException {
        return (comm) new comm().parseURI("1");
    }

    static String readText(InputStream in, int n) throws IOException {
        byte[] b = new byte[n];
        int got = 0;
        while (got < n) {
            got += in.read(b, got, n - got);
        }
        return new String(b, 0, got);
    }

    static void waitFor(int slot) throws InterruptedException {
        while (Probe.get(slot) == 0) {
            Thread.sleep(2);
        }
    }

    static String hex(byte[] b, int n) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < n; i++) {
            s.append(Integer.toHexString((b[i] & 0xFF) | 0x100).substring(1));
        }
        return s.toString();
    }

    public static void main(String[] args) throws Exception {
        String what = args[0];
        if (what.equals("frames")) {
            frames(Integer.parseInt(args[1]));
        } else if (what.equals("comm")) {
            commBothWays();
        } else if (what.equals("write")) {
            parkedWrite();
        } else if (what.equals("wire")) {
            Wire.main(args);
        }
    }

    // Frame reads: count frames with the maximum, then more with a maximum beyond the
    // buffer's.
    static void frames(int count) throws Exception {
        int fd = SerialStack.nativeSerialOpen(comm.COM1, "");
        ReturnObj r = new ReturnObj();
        System.out.println("reading");
        for (int i = 0; i < count + 2; i++) {
            int maximum = i < count ? 40 : 100000;
            r.dlen = r.fd = r.pcfd = -99;
            r.data2[0] = 0;
            int result = SerialStack.nativeSerialRead(fd, r, maximum);
            boolean data = r.cmd == SerialStack.CMD_READ || r.cmd == SerialStack.CMD_READUDP;
            int n = data && r.dlen >= 0 && r.dlen <= r.data.length ? r.dlen : 0;
            System.out.println(result + " cmd " + r.cmd + " fd " + r.fd + " pcfd " + r.pcfd
                               + " dlen " + r.dlen + " data " + hex(r.data, n) + " data2 "
                               + hex(r.data2, r.data2[0] == 0 ? 0 : 6) + " reading " + r.reading);
        }
        // A frame read parked when the port closes.
        final int handle = fd;
        final ReturnObj target = r;
        Thread reader = new Thread() {
            public void run() {
                try {
                    SerialStack.nativeSerialRead(handle, target, 40);
                    System.out.println("frame reader returned");
                } catch (IOException e) {
                    System.out.println("frame reader " + e);
                }
                Probe.put(0, 1);
            }
        };
        reader.start();
        while ((Probe.state(fd) & 2) == 0) {
            Thread.sleep(2);
        }
        SerialStack.nativeSerialClose(fd);
        waitFor(0);
        System.out.println("closed: in use " + Probe.inUse() + ", port open " + Probe.portOpen());
    }

    static void commBothWays() throws Exception {
        comm c = open();
        OutputStream out = c.getOutputStream();
        final InputStream in = c.getInputStream();
        out.write("hello".getBytes());
        System.out.println("sent");
        System.out.println("read " + readText(in, 5));
        try {
            open();
            System.out.println("second open returned");
        } catch (IOException e) {
            System.out.println("second open " + e);
        }
        int fd = Probe.fdOf(c);
        byte[] b = new byte[8];
        String[] bounds = new String[3];
        int[][] ranges = {{2, 7}, {-1, 1}, {0, -1}};
        for (int i = 0; i < 3; i++) {
            try {
                c.SIOTransmit0(fd, b, ranges[i][0], ranges[i][1]);
                bounds[i] = "taken";
            } catch (IOException e) {
                bounds[i] = "refused";
            }
        }
        System.out.println("bounds " + bounds[0] + " " + bounds[1] + " " + bounds[2]);
        // A close while a reader is parked wakes it with IOException.
        Thread reader = new Thread() {
            public void run() {
                try {
                    in.read();
                    System.out.println("reader returned");
                } catch (IOException e) {
                    System.out.println("reader " + e);
                }
                Probe.put(0, 1);
            }
        };
        reader.start();
        while ((Probe.state(fd) & 2) == 0) {
            Thread.sleep(2);
        }
        System.out.println("reader parked");
        c.close();
        waitFor(0);
        System.out.println("closed: in use " + Probe.inUse() + ", port open " + Probe.portOpen());
        try {
            c.SIOReceive0(fd, b, 0, 1);
            System.out.println("old handle read");
        } catch (IOException e) {
            System.out.println("old handle " + e);
        }
        // The port opens again, and nothing is left of before.
        c = open();
        System.out.println("reopened, available " + c.getInputStream().available());
        c.close();
    }

    // A write of 1 MB to a peer that reads nothing parks only its thread.
    static void parkedWrite() throws Exception {
        comm c = open();
        final OutputStream out = c.getOutputStream();
        final byte[] big = new byte[1 << 20];
        for (int i = 0; i < big.length; i++) {
            big[i] = (byte) (i * 31 + (i >> 8));
        }
        Thread writer = new Thread() {
            public void run() {
                try {
                    out.write(big);
                    System.out.println("written " + big.length);
                } catch (IOException e) {
                    System.out.println("writer " + e);
                }
                Probe.put(1, 1);
            }
        };
        writer.start();
        int fd = Probe.fdOf(c);
        while ((Probe.state(fd) & 4) == 0) {
            Thread.sleep(1);
        }
        System.out.println("writer parked");
        // This thread goes on while the writer waits for room.
        for (int i = 0; i < 3; i++) {
            Thread.sleep(10);
            System.out.println("tick " + i + ", written " + (Probe.get(1) != 0));
        }
        while ((Probe.state(fd) & 4) == 0) {
            Thread.sleep(1);
        }
        System.out.println("peer reads");
        waitFor(1);
        c.close();
    }
}
