package net;

import com.tolven.javax.microedition.io.host;
import org.kwis.msf.io.Network;

// Java host lookups: "names[ again]" (names joined by ','); with a second list the program
// asks the test to stop the server, waits for it, and looks those names up again.
public class Lookup {
    static String text(int a) {
        if (a == -1) {
            return "-1";
        }
        return (a & 0xFF) + "." + ((a >> 8) & 0xFF) + "." + ((a >> 16) & 0xFF) + "." + ((a >> 24) & 0xFF);
    }

    static void lookUp(String names, String prefix) {
        int start = 0;
        while (start < names.length()) {
            int comma = names.indexOf(',', start);
            if (comma < 0) {
                comma = names.length();
            }
            String name = names.substring(start, comma);
            System.out.println(prefix + name + " " + text(host.getAddr(name)));
            start = comma + 1;
        }
    }

    public static void main(String[] args) throws Exception {
        Network.connect();
        lookUp(args[0], "");
        if (args.length > 1) {
            System.out.println("stop the server");
            while (Probe.get(0) == 0) {
                Thread.sleep(2);
            }
            lookUp(args[1], "again ");
        }
        Network.disconnect();
    }
}
