package netbench;

import com.tolven.javax.microedition.io.socket;
import java.io.InputStream;
import java.io.OutputStream;
import org.kwis.msf.io.Network;

// "read <port>": a stream read to its end in 8 KB reads; "echo <port> <trips>": round trips
// of 32 bytes. Prints the bytes or trips and the nanoseconds they took.
public class Sockets {
    static native long nanos();

    public static void main(String[] args) throws Exception {
        Network.connect();
        int port = Integer.parseInt(args[1]);
        socket s = (socket) new socket().parseURI("//127.0.0.1:" + port);
        InputStream in = s.getInputStream();
        if (args[0].equals("read")) {
            byte[] b = new byte[8192];
            long total = 0;
            long t0 = nanos();
            for (int n; (n = in.read(b, 0, b.length)) > 0;) {
                total += n;
            }
            System.out.println("result " + total + " " + (nanos() - t0));
        } else {
            int trips = Integer.parseInt(args[2]);
            OutputStream out = s.getOutputStream();
            byte[] b = new byte[32];
            long t0 = nanos();
            for (int i = 0; i < trips; i++) {
                out.write(b, 0, 32);
                for (int got = 0; got < 32;) {
                    got += in.read(b, got, 32 - got);
                }
            }
            System.out.println("result " + trips + " " + (nanos() - t0));
        }
        s.close();
        Network.disconnect();
    }
}
