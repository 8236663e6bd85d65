package serialbench;

import com.tolven.javax.microedition.io.comm;
import java.io.InputStream;

// "<bytes>": reads that many bytes from the serial port, telling the host after every read
// how many came, and counts those that differ from the peer's pattern.
public class Reader {
    static native void got(int n);

    public static void main(String[] args) throws Exception {
        int total = Integer.parseInt(args[0]);
        comm c = (comm) new comm().parseURI("1");
        InputStream in = c.getInputStream();
        byte[] b = new byte[256];
        int done = 0;
        int wrong = 0;
        System.out.println("open");
        while (done < total) {
            int n = in.read(b, 0, b.length);
            if (n <= 0) {
                break;
            }
            got(n);
            for (int i = 0; i < n; i++) {
                int at = done + i;
                if (b[i] != (byte) (at * 7 + (at >> 9))) {
                    wrong++;
                }
            }
            done += n;
        }
        System.out.println("result " + done + " " + wrong);
        c.close();
    }
}
