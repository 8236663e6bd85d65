package com.tolven.javax.microedition.io;

import java.io.IOException;
import org.kwis.msf.core.Kernel;

// One connection over the serial stack: its numbers on both sides, the answers of the peer
// and the threads that wait for them. Requests go out without the connection's lock held, so
// that the stack's reader can always hand over an answer.
public class Requester {
    private static final int CONNECT = 0;
    private static final int READ = 1;
    private static final int WRITE = 2;

    int fd = -1;  // the handset's number: the slot in SerialStack.requesters
    int pcfd = -1; // the peer's number, from its connect answer
    int type;     // SerialStack.TCP or SerialStack.UDP
    int stack;    // the port handle of the stack it runs over
    int program;  // the index of the program that opened it
    Thread opener;
    int timeout;  // ms to wait for an answer; 0 none

    private boolean closed; // closed here, or with the stack
    private boolean ended;  // the peer closed it: reads end, writes fail
    private boolean connectAnswered;
    private boolean readAsked;
    private boolean readAnswered;
    private boolean writeAsked;
    private boolean writeAnswered;
    private int writeTaken;
    // Bytes the peer sent that no read took yet (UDP: one datagram) and a datagram's sender.
    private byte[] in = new byte[SerialStack.PACKET_DATA_SIZE];
    private int inStart;
    private int inEnd;
    private byte[] from = new byte[6];

    Requester(int type, int timeout) {
        this.type = type;
        this.timeout = timeout;
        program = Kernel.getPrgID();
        opener = Thread.currentThread();
    }

    // Has the peer open a connection to host:port (UDP: a socket whose default peer that is,
    // or one bound to port when host is empty).
    void connect(String host, int port) throws IOException {
        SerialStack.add(this);
        byte[] name = host.getBytes();
        byte[] body = new byte[4 + name.length];
        body[0] = (byte) (name.length >>> 24);
        body[1] = (byte) (name.length >>> 16);
        body[2] = (byte) (name.length >>> 8);
        body[3] = (byte) name.length;
        System.arraycopy(name, 0, body, 4, name.length);
        try {
            SerialStack.send(this, SerialStack.CMD_CONNECT, port, null, body, 0, body.length);
            synchronized (this) {
                await(CONNECT);
            }
        } catch (IOException e) {
            drop();
            throw e;
        }
        if (pcfd < 0) {
            drop();
            throw new IOException("refused");
        }
    }

    // Bytes read into b (at least one), -1 once the peer has closed the stream.
    int read(byte[] b, int off, int len) throws IOException {
        for (;;) {
            boolean ask = false;
            synchronized (this) {
                if (inEnd > inStart) {
                    int n = inEnd - inStart < len ? inEnd - inStart : len;
                    System.arraycopy(in, inStart, b, off, n);
                    inStart += n;
                    return n;
                }
                if (ended) {
                    return -1;
                }
                if (!readAsked) {
                    readAsked = true;
                    readAnswered = false;
                    ask = true;
                } else {
                    await(READ);
                    readAnswered = false;
                }
            }
            if (ask) {
                int want = len < SerialStack.PACKET_DATA_SIZE ? len : SerialStack.PACKET_DATA_SIZE;
                SerialStack.send(this, SerialStack.CMD_READ, want, null, null, 0, 0);
            }
        }
    }

    // One datagram into b (cut to len) and its sender's 6-byte address into fromOut; its
    // length.
    int receive(byte[] b, int off, int len, byte[] fromOut) throws IOException {
        boolean ask = false;
        synchronized (this) {
            if (inEnd == inStart && !readAsked) {
                readAsked = true;
                readAnswered = false;
                ask = true;
            }
        }
        if (ask) {
            SerialStack.send(this, SerialStack.CMD_READUDP, SerialStack.PACKET_DATA_SIZE, null,
                             null, 0, 0);
        }
        synchronized (this) {
            while (inEnd == inStart) {
                await(READ);
                readAnswered = false;
            }
            int n = inEnd - inStart < len ? inEnd - inStart : len;
            System.arraycopy(in, inStart, b, off, n);
            System.arraycopy(from, 0, fromOut, 0, 6);
            inStart = inEnd = 0;
            return n;
        }
    }

    // Bytes of b the peer took (at most a packet), 0 when it took none (send again).
    int write(byte[] b, int off, int len) throws IOException {
        return request(SerialStack.CMD_WRITE, null, b, off, len);
    }

    // A datagram to the 6-byte address (all 0: the connection's peer).
    int send(byte[] address, byte[] b, int off, int len) throws IOException {
        return request(SerialStack.CMD_WRITEUDP, address, b, off, len);
    }

    private int request(int cmd, byte[] address, byte[] b, int off, int len) throws IOException {
        int n = len < SerialStack.PACKET_DATA_SIZE ? len : SerialStack.PACKET_DATA_SIZE;
        synchronized (this) {
            // One request waits for its answer at a time.
            while (writeAsked && !closed) {
                try {
                    wait(1000);
                } catch (InterruptedException e) {
                    // wait again
                }
            }
            if (closed || ended) {
                throw new IOException("closed");
            }
            writeAsked = true;
            writeAnswered = false;
        }
        try {
            SerialStack.send(this, cmd, n, address, b, off, n);
            synchronized (this) {
                await(WRITE);
                if (writeTaken < 0) {
                    throw new IOException("write failed");
                }
                return writeTaken < n ? writeTaken : n;
            }
        } finally {
            synchronized (this) {
                writeAsked = false;
                writeAnswered = false;
                notifyAll();
            }
        }
    }

    synchronized int available() {
        return inEnd - inStart;
    }

    // Tells the peer and lets go of the number.
    void close() {
        synchronized (this) {
            if (closed) {
                return;
            }
            closed = true;
            notifyAll();
        }
        if (pcfd >= 0 && SerialStack.running(stack)) {
            try {
                SerialStack.send(this, SerialStack.CMD_CLOSE, -1, null, null, 0, 0);
            } catch (IOException e) {
                // the stack goes down: the peer forgets it too
            }
        }
        SerialStack.remove(this);
    }

    // The stack went down or the peer started over.
    synchronized void fail() {
        closed = true;
        notifyAll();
    }

    private void drop() {
        fail();
        SerialStack.remove(this);
    }

    // An answer of the peer (on the stack's reader thread).
    synchronized void arrived(ReturnObj f) {
        switch (f.cmd) {
        case SerialStack.CMD_CONNECT:
            pcfd = f.pcfd;
            connectAnswered = true;
            break;
        case SerialStack.CMD_READ:
        case SerialStack.CMD_READUDP:
            readAsked = false;
            readAnswered = true;
            if (f.dlen < 0) {
                ended = true;
                break;
            }
            if (f.cmd == SerialStack.CMD_READUDP) {
                inStart = inEnd = 0; // one datagram at a time
                System.arraycopy(f.data2, 0, from, 0, 6);
            } else if (inStart > 0) {
                System.arraycopy(in, inStart, in, 0, inEnd - inStart);
                inEnd -= inStart;
                inStart = 0;
            }
            int n = f.dlen < in.length - inEnd ? f.dlen : in.length - inEnd;
            System.arraycopy(f.data, 0, in, inEnd, n);
            inEnd += n;
            break;
        case SerialStack.CMD_WRITE:
        case SerialStack.CMD_WRITEUDP:
            writeTaken = f.dlen;
            writeAnswered = true;
            break;
        case SerialStack.CMD_EVENT:
            ended = true;
            break;
        default:
            return;
        }
        notifyAll();
    }

    // Waits (holding the lock) until the answer of that kind has come: IOException when the
    // connection closes, the stack goes down or the time runs out first.
    private void await(int what) throws IOException {
        long until = timeout > 0 ? System.currentTimeMillis() + timeout : 0;
        for (;;) {
            if (what == CONNECT ? connectAnswered
                : what == READ ? readAnswered || inEnd > inStart || ended
                               : writeAnswered) {
                return;
            }
            if (closed) {
                throw new IOException("closed");
            }
            if (what == WRITE && ended) {
                throw new IOException("closed by the peer");
            }
            if (!SerialStack.running(stack)) {
                closed = true;
                throw new IOException("serial stack closed");
            }
            long slice = 1000;
            if (until != 0) {
                long left = until - System.currentTimeMillis();
                if (left <= 0) {
                    throw new IOException("timeout");
                }
                if (left < slice) {
                    slice = left;
                }
            }
            try {
                wait(slice);
            } catch (InterruptedException e) {
                // wait again
            }
        }
    }
}
