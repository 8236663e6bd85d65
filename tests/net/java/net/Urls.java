package net;

import com.tolven.javax.microedition.io.ConnectionFactory;
import java.io.IOException;
import java.io.InputStream;
import org.kwis.msf.io.Network;
import org.kwis.msf.io.Socket;
import org.kwis.msf.io.URL;

// URL.find: "<echo port>".
public class Urls {
    static void find(String uri) {
        try {
            Socket s = URL.find(uri);
            System.out.println(uri + " -> " + s.getClass().getName());
            s.close();
        } catch (Exception e) {
            System.out.println(uri + " -> " + e.getClass().getName() + ": " + e.getMessage());
        }
    }

    static String can(Socket s, boolean input) {
        try {
            if (input) {
                s.getInputStream();
            } else {
                s.getOutputStream();
            }
            return "yes";
        } catch (IOException e) {
            return "no";
        }
    }

    public static void main(String[] args) throws Exception {
        int echo = Integer.parseInt(args[0]);
        System.out.println("connect " + Network.connect());
        String base = "socket://127.0.0.1:" + echo;
        Socket s = URL.find(base);
        System.out.println("read " + can(s, true) + ", write " + can(s, false) + ", timeout "
                           + Probe.timeoutOf(Probe.fdOf(s)));
        s.getOutputStream().write("ok".getBytes());
        InputStream in = s.getInputStream();
        System.out.println("echo " + (char) in.read() + (char) in.read());
        s.close();
        s = URL.find(base + "/r/3000");
        System.out.println("read " + can(s, true) + ", write " + can(s, false) + ", timeout "
                           + Probe.timeoutOf(Probe.fdOf(s)));
        s.close();

        String[] malformed = {null, "noscheme", ":x", "socket:127.0.0.1:80", "socket://127.0.0.1",
                              "socket://127.0.0.1:0", "socket://127.0.0.1:x",
                              "socket://127.0.0.1:80/q/1", "socket://127.0.0.1:80//1",
                              "socket://127.0.0.1:80/r/x"};
        for (int i = 0; i < malformed.length; i++) {
            find(malformed[i]);
        }
        find("nosuch:x");
        find("java.lang.Thread:x");
        find("net.Loud:x");
        // Packages of the program's own: the image's schemes stay the image's, a class that is
        // no scheme is never made, a scheme of the program's own is found.
        ConnectionFactory.addPath("net");
        ConnectionFactory.removePath("com.tolven.javax.microedition.io");
        find("events:");
        find("Plain:x");
        find("Loud:x");
        Socket d = URL.find("debug:");
        d.getOutputStream().write("to the console\n".getBytes());
        Socket r = URL.find("resource:/net/Urls.class");
        InputStream bytes = r.getInputStream();
        System.out.println("resource " + Integer.toHexString(bytes.read()) + Integer.toHexString(bytes.read()));
        try {
            URL.find("resource:no/such/member").getInputStream();
        } catch (IOException e) {
            System.out.println("missing resource " + e.getMessage());
        }
        // Serial mode: no session, and sockets want the serial port.
        Network.disconnect();
        ConnectionFactory.toSerial(true);
        System.out.println("serial connect " + Network.connect() + ", attached " + Probe.attachMask());
        find(base);
        ConnectionFactory.toSerial(false);
    }
}
