package net;

import java.io.InputStream;
import java.io.OutputStream;
import org.kwis.msf.io.HttpSocket;
import org.kwis.msf.io.Network;
import org.kwis.msf.io.URL;

// HTTP from Java: "get <url>" prints the response and hands its body to the test; "post
// <url>" sends the 3-byte body with one property.
public class Http {
    public static void main(String[] args) throws Exception {
        Network.connect();
        HttpSocket h = (HttpSocket) URL.find(args[1]);
        if (args[0].equals("post")) {
            h.setRequestMethod(HttpSocket.POST);
            h.setRequestProperty("A", "b");
            OutputStream out = h.getOutputStream();
            out.write("xyz".getBytes());
        }
        System.out.println("status " + h.getResponseCode() + " \"" + h.getResponseMessage()
                           + "\", length " + h.getLength());
        InputStream in = h.getInputStream();
        byte[] b = new byte[8192];
        long total = 0;
        for (int n; (n = in.read(b, 0, b.length)) > 0;) {
            Probe.take(b, 0, n);
            total += n;
        }
        System.out.println("body " + total);
        h.close();
        Network.disconnect();
    }
}
