package com.tolven.javax.microedition.io;

import java.io.IOException;

// Sockets and datagrams over the serial cable ("socket:" and "datagram:" in their ":wire"
// form): a peer on the other end of the port runs the connections and the two sides speak in
// frames. A frame is 0x7E, the escaped payload (0x7E and 0x7D become 0x7D and the byte XOR
// 0x20), 0x7E. A payload is big-endian 32-bit words: the command, the connection's kind (TCP
// or UDP), fd (the handset's number of the connection), pcfd (the peer's), then the command's
// fields. The handset asks, the peer answers with frames of the same command:
//
//   CMD_CONNECT  asks: port, the host's length, the host's bytes.  answer: pcfd (negative:
//                the peer could not connect).
//   CMD_READ     asks: dlen, the most bytes wanted.  answer: dlen, dlen bytes (the top bit of
//                dlen: the stream ended).
//   CMD_WRITE    asks: dlen, dlen bytes.  answer: dlen, the bytes taken (the top bit: failed).
//   CMD_READUDP  asks: dlen.  answer: dlen, the sender's 6-byte address, dlen bytes.
//   CMD_WRITEUDP asks: dlen, the 6-byte address (0: the connection's peer), dlen bytes.
//                answer: dlen.
//   CMD_CLOSE    asks nothing back.
//
// Unasked, the peer sends CMD_EVENT (the connection was closed on its side) and CMD_RESET
// (every connection is gone). A 6-byte address is the IPv4 address in network order, then the
// port, big-endian. The port opens with the first connection and closes with the last; the
// stack's reader and its wait for the ends of programs are threads of the program that opened
// it.
public class SerialStack {
    public static final int CMD_CONNECT = 11;
    public static final int CMD_READ = 12;
    public static final int CMD_WRITE = 13;
    public static final int CMD_CLOSE = 14;
    public static final int CMD_DEBUG = 15;
    public static final int CMD_GETIP = 16;
    public static final int CMD_READUDP = 17;
    public static final int CMD_WRITEUDP = 18;
    public static final int CMD_EVENT = 112;
    public static final int CMD_RESET = 113;
    public static final int CMD_LISTEN = 121;
    public static final int CMD_ACCEPT = 122;

    public static final int PACKET_DATA_SIZE = 512;
    public static final int TCP = 1;
    public static final int UDP = 0;
    public static final int MAXSOCKET = 10;
    public static final int OK = 1;
    public static final int FAIL = 0;

    // The longest payload a frame read accepts, plus one: a UDP answer of a whole packet.
    static final int FRAME_MAXIMUM = 26 + PACKET_DATA_SIZE + 1;
    // The longest request: a UDP write of a whole packet.
    static final int REQUEST_MAXIMUM = 26 + PACKET_DATA_SIZE;

    static Requester[] requesters = new Requester[MAXSOCKET];
    // The port's descriptor; 0 while the stack is closed.
    static int handle;
    static serialWatcher watcher;
    static Waiter waiter;

    // Guards the table, the handle and the threads.
    private static Object lock = new Object();
    // Requests go out whole, one at a time.
    private static Object writeLock = new Object();
    private static byte[] payload = new byte[REQUEST_MAXIMUM];
    private static byte[] frame = new byte[2 * REQUEST_MAXIMUM + 2];

    private SerialStack() {
    }

    // Opens the port unless the stack runs, and takes a number for the connection.
    static void add(Requester r) throws IOException {
        synchronized (lock) {
            addLocked(r);
        }
    }

    private static void addLocked(Requester r) throws IOException {
        if (handle == 0 || watcher == null || !watcher.isAlive()) {
            if (handle != 0) {
                new Terminator(handle).run();
            }
            handle = nativeSerialOpen(comm.COM1, "");
            watcher = new serialWatcher(handle);
            watcher.start();
        }
        if (waiter == null || !waiter.isAlive()) {
            waiter = new Waiter();
            waiter.start();
        }
        for (int i = 0; i < MAXSOCKET; i++) {
            if (requesters[i] == null) {
                r.fd = i;
                r.stack = handle;
                requesters[i] = r;
                return;
            }
        }
        throw new IOException("socket Full");
    }

    // Lets go of the connection's number; the port closes with the last connection.
    static void remove(Requester r) {
        synchronized (lock) {
            if (r.fd >= 0 && r.fd < MAXSOCKET && requesters[r.fd] == r) {
                requesters[r.fd] = null;
            }
            if (handle == 0 || handle != r.stack) {
                return;
            }
            for (int i = 0; i < MAXSOCKET; i++) {
                if (requesters[i] != null) {
                    return;
                }
            }
            int stack = handle;
            handle = 0;
            try {
                nativeSerialClose(stack);
            } catch (IOException e) {
                // the port went with its program
            }
        }
    }

    static Requester find(int fd) {
        synchronized (lock) {
            return fd >= 0 && fd < MAXSOCKET ? requesters[fd] : null;
        }
    }

    // Whether the stack of that handle still runs.
    static boolean running(int stack) {
        synchronized (lock) {
            return handle != 0 && handle == stack && watcher != null && watcher.isAlive();
        }
    }

    // Sends a request of the connection: the head, dlen and the address when given (dlen < 0:
    // none), then len bytes of b.
    static void send(Requester r, int cmd, int dlen, byte[] address, byte[] b, int off, int len)
        throws IOException {
        synchronized (writeLock) {
            int n = 0;
            n = put(n, cmd);
            n = put(n, r.type);
            n = put(n, r.fd);
            n = put(n, r.pcfd);
            if (dlen >= 0) {
                n = put(n, dlen);
            }
            if (address != null) {
                System.arraycopy(address, 0, payload, n, 6);
                n += 6;
            }
            if (len > 0) {
                System.arraycopy(b, off, payload, n, len);
                n += len;
            }
            int m = 0;
            frame[m++] = 0x7E;
            for (int i = 0; i < n; i++) {
                byte c = payload[i];
                if (c == 0x7E || c == 0x7D) {
                    frame[m++] = 0x7D;
                    c ^= 0x20;
                }
                frame[m++] = c;
            }
            frame[m++] = 0x7E;
            int stack = r.stack;
            while (m > 0) {
                int sent = nativeSerialWrite(stack, frame, m);
                System.arraycopy(frame, sent, frame, 0, m - sent);
                m -= sent;
            }
        }
    }

    private static int put(int at, int word) {
        payload[at] = (byte) (word >>> 24);
        payload[at + 1] = (byte) (word >>> 16);
        payload[at + 2] = (byte) (word >>> 8);
        payload[at + 3] = (byte) word;
        return at + 4;
    }

    // The requests of programs that have ended: their threads are gone, so the stack closes
    // what they left open.
    static void closeProgram(int id) {
        Requester[] all;
        synchronized (lock) {
            all = new Requester[MAXSOCKET];
            System.arraycopy(requesters, 0, all, 0, MAXSOCKET);
        }
        for (int i = 0; i < MAXSOCKET; i++) {
            Requester r = all[i];
            if (r != null && r.program >= id && !r.opener.isAlive()) {
                r.close();
            }
        }
    }

    // Reads frames and hands each to the connection it names, until the port fails or closes.
    static class serialWatcher extends Thread {
        private int stack;

        serialWatcher(int stack) {
            this.stack = stack;
        }

        public void run() {
            ReturnObj frame = new ReturnObj();
            try {
                for (;;) {
                    if (nativeSerialRead(stack, frame, FRAME_MAXIMUM) != OK) {
                        continue;
                    }
                    if (frame.cmd == CMD_RESET) {
                        failAll(stack);
                        continue;
                    }
                    Requester r = find(frame.fd);
                    if (r != null && r.stack == stack) {
                        r.arrived(frame);
                    }
                }
            } catch (IOException e) {
                new Terminator(stack).run();
            }
        }
    }

    // Waits for the ends of programs and closes their connections.
    static class Waiter extends Thread {
        public void run() {
            for (;;) {
                int id;
                try {
                    id = getExitAppID();
                } catch (IOException e) {
                    return;
                }
                closeProgram(id);
            }
        }
    }

    // The end of a stack: its port closed, every connection over it failed.
    static class Terminator implements Runnable {
        private int stack;

        Terminator(int stack) {
            this.stack = stack;
        }

        public void run() {
            synchronized (lock) {
                if (handle == stack) {
                    handle = 0;
                }
            }
            try {
                nativeSerialClose(stack);
            } catch (IOException e) {
                // closed already
            }
            failAll(stack);
        }
    }

    static void failAll(int stack) {
        for (int i = 0; i < MAXSOCKET; i++) {
            Requester r;
            synchronized (lock) {
                r = requesters[i];
                if (r == null || r.stack != stack) {
                    continue;
                }
                requesters[i] = null;
            }
            r.fail();
        }
    }

    public static native int nativeSerialOpen(int port, String options) throws IOException;

    public static native void nativeSerialClose(int fd) throws IOException;

    public static native int nativeSerialWrite(int fd, byte[] b, int len) throws IOException;

    public static native int nativeSerialRead(int fd, ReturnObj target, int maximum)
        throws IOException;

    // The index of a program that has ended; waits for one.
    public static native int getExitAppID() throws IOException;
}
