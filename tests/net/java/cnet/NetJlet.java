package cnet;

import java.io.InputStream;
import org.kwis.msf.io.HttpSocket;
import org.kwis.msf.io.Network;
import org.kwis.msf.io.URL;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;

// A Jlet whose work is done by the test Clet: it hands every network event (4098) to the
// Clet's dispatcher and ends when the Clet says it is done.
public class NetJlet extends Jlet implements JletEventListener {
    static final int CLET_NET_EVENT = 4098;

    protected void startApp(String[] args) {
        Display.getDefaultDisplay().addJletEventListener(this);
        if (args[1].equals("jget")) {
            javaGet(args[2]);
            notifyDestroyed();
            return;
        }
        if (args[1].equals("lookup")) {
            lookup(args[2]);
        } else if (args[1].equals("fetch")) {
            fetch(args[2], args[3].equals("-") ? "" : args[3], Integer.parseInt(args[4]));
        } else {
            start(args[1], Integer.parseInt(args[2]), Integer.parseInt(args[3]),
                  Integer.parseInt(args[4]));
        }
        check();
    }

    public void notifyEvent(int type, int p1, int p2) {
        if (type == CLET_NET_EVENT) {
            handle(p1, p2);
            check();
        }
    }

    private void check() {
        if (finished()) {
            notifyDestroyed();
        }
    }

    protected void destroyApp(boolean unconditional) {
    }

    // A GET through URL.find in Java, reported with the body's length and 32-bit FNV-1a hash.
    static void javaGet(String url) {
        try {
            Network.connect();
            HttpSocket h = (HttpSocket) URL.find(url);
            System.out.println("java status " + h.getResponseCode() + " \"" + h.getResponseMessage()
                               + "\", length " + h.getLength());
            InputStream in = h.getInputStream();
            byte[] b = new byte[8192];
            int total = 0, hash = 0x811c9dc5;
            for (int n; (n = in.read(b, 0, b.length)) > 0;) {
                for (int i = 0; i < n; i++) {
                    hash = (hash ^ (b[i] & 0xff)) * 0x01000193;
                }
                total += n;
            }
            System.out.println("java body " + total + ", fnv " + Integer.toHexString(hash));
            h.close();
            Network.disconnect();
        } catch (Exception e) {
            System.out.println("java get " + e);
        }
    }

    // What the Clet runs, with the ports of the echo, of a refusing port and of the UDP echo.
    static native void start(String what, int echo, int refusing, int udp);

    // Host lookups of the names (joined by ','), each reported.
    static native void lookup(String names);

    // HTTP requests of the URLs in the file list (joined by '|'; "POST+", "PROXY+", "TWICE+",
    // "PROPS+" or "OPEN+" before one), the body of each written to bodyPath ("-" none).
    static native void fetch(String list, String bodyPath, int proxyPort);

    static native void handle(int p1, int p2);

    static native boolean finished();

    // MC_netSocketWrite of one byte to the socket of slot index slot.
    public static native int writeSlot(int slot);
}
