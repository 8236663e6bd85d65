package cserial;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import org.kwis.msf.io.Socket;
import org.kwis.msf.io.URL;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;

// A Jlet whose serial work is done by the test Clet: it hands every serial event (4099) to
// the Clet's dispatcher. In the "handemu" case the Jlet then talks over comm itself, and
// through a socket over the serial stack.
public class SerialJlet extends Jlet implements JletEventListener {
    static final int CLET_SERIAL_EVENT = 4099;
    private String what;
    private boolean ended;

    protected void startApp(String[] args) {
        what = args[1];
        Display.getDefaultDisplay().addJletEventListener(this);
        start(what);
        check();
    }

    public void notifyEvent(int type, int p1, int p2) {
        if (type == CLET_SERIAL_EVENT) {
            handle(p1, p2);
            check();
        }
    }

    private void check() {
        if (ended || !finished()) {
            return;
        }
        ended = true;
        if (what.equals("handemu")) {
            new Thread() {
                public void run() {
                    try {
                        overComm();
                        overWire();
                    } catch (IOException e) {
                        System.out.println("java " + e);
                    }
                    notifyDestroyed();
                }
            }.start();
        } else {
            notifyDestroyed();
        }
    }

    static void overComm() throws IOException {
        Socket c = URL.find("comm:1");
        OutputStream out = c.getOutputStream();
        InputStream in = c.getInputStream();
        out.write("java hello".getBytes());
        System.out.println("java wrote");
        byte[] b = new byte[10];
        int got = 0;
        while (got < b.length) {
            got += in.read(b, got, b.length - got);
        }
        System.out.println("java read " + new String(b));
        c.close();
    }

    static void overWire() throws IOException {
        Socket s = URL.find("socket://example.org:80:wire");
        s.getOutputStream().write("GET / HTTP/1.0\r\n\r\n".getBytes());
        InputStream in = s.getInputStream();
        StringBuffer text = new StringBuffer();
        byte[] b = new byte[64];
        for (int n; (n = in.read(b, 0, b.length)) > 0;) {
            text.append(new String(b, 0, n));
        }
        s.close();
        String body = text.toString();
        System.out.println("wire read " + body.length() + ", "
                           + body.substring(body.indexOf("\r\n\r\n") + 4));
    }

    protected void destroyApp(boolean unconditional) {
    }

    static native void start(String what);

    static native void handle(int p1, int p2);

    static native boolean finished();

    // MC_sioOpen of port 0 with the options; MC_sioWrite of one byte; MC_sioClose.
    public static native int open(String options);

    public static native int write(int handle);

    public static native int close(int handle);
}
