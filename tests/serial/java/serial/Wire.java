package serial;

import com.tolven.javax.microedition.io.datagram;
import com.tolven.javax.microedition.io.socket;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import org.kwis.msf.io.Message;

// Sockets and datagrams over the serial stack (":wire"), the test's peer at the other end of
// the port running them.
public class Wire {
    public static void main(String[] args) throws Exception {
        socket s = (socket) new socket().parseURI("//example.org:80:wire");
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
        try {
            new socket().parseURI("//refused.example:81:wire");
            System.out.println("refused connect returned");
        } catch (IOException e) {
            System.out.println("refused " + e.getMessage());
        }
        datagram d = (datagram) new datagram().parseURI("//10.0.0.1:5000:wire");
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
