package serial;

import com.tolven.javax.microedition.io.ConnectionFactory;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import org.kwis.msf.io.Message;
import org.kwis.msf.io.Socket;
import org.kwis.msf.io.URL;

// Sockets and datagrams over the serial stack (":wire") through URL.find, the test's peer at
// the other end of the port running them: one asked for by its URI, the others by serial mode.
public class Wire {
    public static void main(String[] args) throws Exception {
        Socket s = URL.find("socket://example.org:80:wire");
        OutputStream out = s.getOutputStream();
        InputStream in = s.getInputStream();
        out.write("GET / HTTP/1.0\r\n\r\n".getBytes());
        StringBuffer text = new StringBuffer();
        byte[] b = new byte[64];
        int n;
        while ((n = in.read(b, 0, b.length)) > 0) {
            text.append(new String(b, 0, n));
        }
        System.out.println("read " + text.length() + " to the end (" + n + "): " + text);
        s.close();
        ConnectionFactory.toSerial(true);
        try {
            URL.find("socket://refused.example:81");
            System.out.println("refused connect returned");
        } catch (IOException e) {
            System.out.println("refused " + e);
        }
        Socket d = URL.find("datagram://10.0.0.1:5000");
        ConnectionFactory.toSerial(false);
        d.send(new Message("ping".getBytes()));
        d.send(new Message("//10.0.0.2:7", "to 2".getBytes(), 0, 4));
        Message m = new Message(new byte[16]);
        d.recv(m);
        System.out.println("datagram " + new String(m.getData(), 0, m.getLength()) + " from "
                           + m.getAddress());
        d.close();
        System.out.println("in use " + Probe.inUse() + ", port open " + Probe.portOpen());
        // The stack's wait for the ends of programs lasts as long as the program.
        System.exit(0);
    }
}
