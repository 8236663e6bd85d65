package net;

import com.tolven.javax.microedition.io.datagram;
import com.tolven.javax.microedition.io.socket;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import org.kwis.msf.io.Message;
import org.kwis.msf.io.Network;

// Java sockets against the test's peers: "<case> <port> [<other port>]".
public class Sockets {
    static socket open(int port) throws IOException {
        return (socket) new socket().parseURI("//127.0.0.1:" + port);
    }

    static String text(byte[] b, int n) {
        return new String(b, 0, n);
    }

    static String readText(InputStream in, int n) throws IOException {
        byte[] b = new byte[n];
        int got = 0;
        while (got < n) {
            int r = in.read(b, got, n - got);
            if (r < 0) {
                break;
            }
            got += r;
        }
        return text(b, got);
    }

    public static void main(String[] args) throws Exception {
        String what = args[0];
        int port = Integer.parseInt(args[1]);
        System.out.println("connect " + Network.connect() + ", annunciator " + Probe.annunCall());
        if (what.equals("echo")) {
            echo(port, Integer.parseInt(args[2]));
        } else if (what.equals("file")) {
            file(port);
        } else if (what.equals("close")) {
            closeWhileParked(port);
        } else if (what.equals("limits")) {
            limits(port);
        } else if (what.equals("reset")) {
            reset(port);
        } else if (what.equals("datagram")) {
            datagrams(port);
        }
        Network.disconnect();
        System.out.println("disconnected, annunciator " + Probe.annunCall());
    }

    static void echo(int port, int refused) throws Exception {
        socket s = open(port);
        final OutputStream out = s.getOutputStream();
        InputStream in = s.getInputStream();
        out.write("hello".getBytes());
        System.out.println("echo " + readText(in, 5));

        // A read without data parks only its thread.
        Thread other = new Thread() {
            public void run() {
                System.out.println("meanwhile");
                try {
                    out.write("ping".getBytes());
                } catch (IOException e) {
                    System.out.println("write " + e);
                }
            }
        };
        System.out.println("reading");
        other.start();
        byte[] b = new byte[16];
        System.out.println("read " + text(b, in.read(b)));
        s.close();

        // The close's notification must not reach a socket that reuses the slot.
        s = open(port);
        s.getOutputStream().write("again".getBytes());
        System.out.println("after a close " + readText(s.getInputStream(), 5));
        s.close();

        s = (socket) new socket().parseURI("//127.0.0.1:" + port + "/rw/200");
        try {
            s.getInputStream().read();
            System.out.println("read without data returned");
        } catch (IOException e) {
            System.out.println("timeout " + e);
        }
        s.close();

        try {
            open(refused);
            System.out.println("refused port connected");
        } catch (IOException e) {
            System.out.println("refused " + e.getMessage().startsWith("cannot connect to 127.0.0.1:"));
        }
        System.out.println("in use " + Probe.inUse());
    }

    static void file(int port) throws IOException {
        socket s = open(port);
        InputStream in = s.getInputStream();
        byte[] b = new byte[8192];
        int n;
        long total = 0;
        while ((n = in.read(b, 0, b.length)) > 0) {
            Probe.take(b, 0, n);
            total += n;
        }
        System.out.println("read " + total + " then " + n + " and " + in.read(b, 0, 1));
        s.close();
    }

    static void closeWhileParked(int port) throws Exception {
        final socket s = open(port);
        final int fd = Probe.fdOf(s);
        Thread reader = new Thread() {
            public void run() {
                try {
                    s.getInputStream().read();
                    System.out.println("reader returned");
                } catch (IOException e) {
                    System.out.println("reader " + e);
                }
            }
        };
        reader.start();
        while ((Probe.state(fd) & 4) == 0) {
            Thread.sleep(1);
        }
        s.close();
        System.out.println("closing " + Probe.state(fd));
        try {
            s.sockwrite(fd, new byte[1], 0, 1);
            System.out.println("handle taken while closing");
        } catch (IOException e) {
            System.out.println("refused while closing");
        }
        reader.join();
        System.out.println("after the reader " + Probe.state(fd) + ", in use " + Probe.inUse());
    }

    static void limits(int port) throws IOException {
        socket[] open = new socket[4];
        for (int i = 0; i < 4; i++) {
            open[i] = open(port);
        }
        try {
            open(port);
            System.out.println("a fifth socket");
        } catch (IOException e) {
            System.out.println("fifth " + e.getMessage().startsWith("cannot connect"));
        }
        System.out.println("in use " + Probe.inUse());
        socket s = open[0];
        byte[] b = new byte[65536];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) (i * 7 + i / 256);
        }
        int fd = Probe.fdOf(s);
        int first = s.sockwrite(fd, b, 0, 65536);
        System.out.println("a 65536-byte write sends " + first);
        s.getOutputStream().write(b, first, b.length - first);
        byte[] back = new byte[65536];
        InputStream in = s.getInputStream();
        int got = 0;
        while (got < back.length) {
            got += in.read(back, got, back.length - got);
        }
        int wrong = 0;
        for (int i = 0; i < b.length; i++) {
            if (b[i] != back[i]) {
                wrong++;
            }
        }
        System.out.println("echoed " + got + ", wrong " + wrong);
        try {
            s.sockwrite(fd, b, 65000, 1000);
            System.out.println("write past the end");
        } catch (IndexOutOfBoundsException e) {
            System.out.println("past the end " + e);
        }
        for (int i = 0; i < 4; i++) {
            open[i].close();
        }
        System.out.println("in use " + Probe.inUse());
    }

    static void reset(int port) {
        try {
            socket s = open(port);
            OutputStream out = s.getOutputStream();
            byte[] b = new byte[1024];
            for (int i = 0; i < 1000; i++) {
                out.write(b);
                Thread.sleep(1);
            }
            System.out.println("writes went on");
        } catch (Exception e) {
            System.out.println("write after the reset " + e);
        }
    }

    static void datagrams(int port) throws IOException {
        datagram d = (datagram) new datagram().parseURI("//127.0.0.1:" + port);
        byte[] b = "datagram".getBytes();
        d.send(new Message(b, 0, b.length));
        Message m = new Message(new byte[64]);
        d.recv(m);
        System.out.println("back " + new String(m.getData(), m.getOffset(), m.getLength()) + " from "
                           + (m.getAddress().equals("//127.0.0.1:" + port)) + " max "
                           + d.getMessageMaxLength());
        d.close();
    }
}
