package com.tolven.javax.microedition.io;

import java.io.IOException;
import org.kwis.msf.io.Message;

// Host names to IPv4 addresses: dotted text as it is, else the host cache, else a DNS query
// to the configured servers "DNS" and then "DNS2" over a datagram socket, each waited for
// DNS_TIMEOUT, the answer cached for its TTL. The caller must be attached to the network.
public class host {
    public static final long DNS_TIMEOUT = 5000;
    static long dns_timeout;
    static int[] iparr = new int[5];
    static int[] ttlarr = new int[5];
    private static Object lock = new Object();

    private host() {
    }

    // The address in network order (the first number in the lowest byte), or -1.
    public static int getAddr(String name) {
        if (name == null) {
            return -1;
        }
        int address = convert(name);
        if (address != -1) {
            return address;
        }
        synchronized (lock) {
            address = getSavedIP(name);
            if (address != -1) {
                return address;
            }
            long t = getDNSTimeout();
            dns_timeout = t > 0 ? t : DNS_TIMEOUT;
            for (int i = 0; i < 2; i++) {
                int server = getDNSServerIP(i);
                if (server != -1) {
                    address = ask(name, server, (int) dns_timeout);
                    if (address != -1) {
                        return address;
                    }
                }
            }
        }
        return -1;
    }

    // One server (its address with the first number in the highest byte): the first address
    // of its answer, or -1. Only a datagram from the server's address and port that answers
    // our query counts; anything else is passed over until the time is up.
    private static int ask(String name, int server, int timeout) {
        String peer = "//" + ((server >>> 24) & 0xFF) + "." + ((server >> 16) & 0xFF) + "."
            + ((server >> 8) & 0xFF) + "." + (server & 0xFF) + ":" + getDNSPort();
        datagram d = null;
        try {
            d = (datagram) new datagram().parseURI(peer + "/" + timeout);
            byte[] query = new byte[512];
            int n = mkquery(name, query, query.length);
            if (n <= 0) {
                return -1;
            }
            d.send(new Message(query, 0, n));
            byte[] reply = new byte[512];
            Message m = new Message(reply);
            long deadline = System.currentTimeMillis() + timeout;
            for (;;) {
                m.setData(reply, 0, reply.length);
                d.recv(m);
                boolean ours = peer.equals(m.getAddress()) && m.getLength() >= 4
                    && reply[0] == 0 && reply[1] == 8 && (reply[2] & 0x80) != 0;
                if (ours) {
                    int count = analysisWithTTL(name, reply, m.getLength(), iparr, ttlarr);
                    if (count <= 0) {
                        return -1;
                    }
                    addIntoHostTable(name, iparr, ttlarr, count);
                    return iparr[0];
                }
                if (System.currentTimeMillis() > deadline) {
                    return -1;
                }
            }
        } catch (IOException e) {
            return -1;
        } finally {
            if (d != null) {
                try {
                    d.close();
                } catch (IOException e) {
                    // closed already
                }
            }
        }
    }

    static native int mkquery(String host, byte[] buffer, int length);

    static native int analysisWithTTL(String host, byte[] message, int length, int[] addresses,
                                      int[] ttls);

    static native int getSavedIP(String host);

    static native void addIntoHostTable(String host, int[] addresses, int[] ttls, int count);

    static native int convert(String host);

    static native int getDefaultDNSServerIP();

    static native int getDNSServerIP(int which);

    static native long getDNSTimeout();

    // The DNS servers' port.
    static native int getDNSPort();
}
