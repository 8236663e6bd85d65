package com.tolven.javax.microedition.io;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Vector;
import org.kwis.msf.core.Kernel;
import org.kwis.msf.io.HttpSocket;
import org.kwis.msf.io.Socket;

// "http:" connections, "//host[:port][/path]", over a socket: the request of the C client
// (request line, the properties set, a blank line, the body written to the output stream),
// sent at the first question about the response; then the status line and the headers, and
// the body through the input stream.
public class http extends SocketModel implements HttpSocket {
    static final int MAX_LINE = 8192;
    static final int MAX_HEADERS = 128;

    String url;
    String host;
    int port;
    String file;
    String method = GET;
    Vector requestHeaders = new Vector(); // "name: value"
    socket s;
    BufferedInputStream buffered;
    InnerInputStream in;
    InnerOutputStream out;
    boolean sent;
    boolean closed;
    int responseCode = -1;
    String responseMessage;
    Vector responseKeys = new Vector();
    Vector responseValues = new Vector();
    int owner;

    public http() {
    }

    public Socket parseURI(String rest) throws IOException {
        if (rest == null || !rest.startsWith("//")) {
            throw new IllegalArgumentException("bad URI: \"//\" omitted");
        }
        if (!lineSafe(rest, false)) {
            throw new IllegalArgumentException("bad URI: bad character");
        }
        String t = rest.substring(2);
        int slash = t.indexOf('/');
        String hostPart = slash < 0 ? t : t.substring(0, slash);
        file = slash < 0 ? "/" : t.substring(slash);
        int colon = hostPart.indexOf(':');
        if (hostPart.length() == 0 || colon == 0) {
            throw new IllegalArgumentException("bad URI: no host");
        }
        port = 80;
        host = hostPart;
        if (colon > 0) {
            host = hostPart.substring(0, colon);
            String digits = hostPart.substring(colon + 1);
            port = decimal(digits);
            if (port <= 0 || port > 65535) {
                throw new IllegalArgumentException("bad URI: bad port number " + digits);
            }
        }
        if (digitsAndDots(host) && dotted(host) == -1) {
            throw new IllegalArgumentException("bad URI: bad address " + host);
        }
        url = "http:" + rest;
        owner = Kernel.getPrgID();
        HttpConnectionManager.add(this);
        return this;
    }

    public String getURL() {
        return url;
    }

    public String getProtocol() {
        return "http";
    }

    public String getHost() {
        return host;
    }

    public int getPort() {
        return port;
    }

    public String getFile() {
        return file;
    }

    public String getRequestMethod() {
        return method;
    }

    public void setRequestMethod(String m) throws IOException {
        if (sent) {
            throw new IOException("already connected");
        }
        if (!GET.equals(m) && !POST.equals(m) && !HEAD.equals(m)) {
            throw new IllegalArgumentException("bad method " + m);
        }
        method = m;
    }

    public String getRequestProperty(String key) {
        int i = find(requestHeaders, key);
        return i < 0 ? null : valueOf((String) requestHeaders.elementAt(i));
    }

    // A property replaces the one of the same name; names and values that would end or split
    // the request line or a header are refused.
    public void setRequestProperty(String key, String value) throws IOException {
        if (sent) {
            throw new IOException("already connected");
        }
        if (key == null || value == null || key.length() == 0 || key.indexOf(':') >= 0
            || !lineSafe(key, false) || !lineSafe(value, true)) {
            throw new IllegalArgumentException("bad request property");
        }
        String line = key + ": " + value;
        int i = find(requestHeaders, key);
        if (i >= 0) {
            requestHeaders.setElementAt(line, i);
        } else {
            requestHeaders.addElement(line);
        }
    }

    public int getResponseCode() throws IOException {
        connect();
        return responseCode;
    }

    public String getResponseMessage() throws IOException {
        connect();
        return responseMessage;
    }

    public String getHeaderField(String name) throws IOException {
        connect();
        for (int i = 0; i < responseKeys.size(); i++) {
            if (sameName((String) responseKeys.elementAt(i), name)) {
                return (String) responseValues.elementAt(i);
            }
        }
        return null;
    }

    public String getHeaderField(int n) throws IOException {
        connect();
        return n >= 0 && n < responseValues.size() ? (String) responseValues.elementAt(n) : null;
    }

    public String getHeaderFieldKey(int n) throws IOException {
        connect();
        return n >= 0 && n < responseKeys.size() ? (String) responseKeys.elementAt(n) : null;
    }

    public int getLength() throws IOException {
        String v = getHeaderField("Content-Length");
        return v == null ? -1 : decimal(v);
    }

    public String getType() throws IOException {
        return getHeaderField("Content-Type");
    }

    public String getEncoding() throws IOException {
        return getHeaderField("Content-Encoding");
    }

    public InputStream getInputStream() throws IOException {
        connect();
        return in;
    }

    // The request's body, sent with the request.
    public OutputStream getOutputStream() throws IOException {
        if (sent) {
            throw new IOException("already connected");
        }
        if (out == null) {
            out = new InnerOutputStream();
        }
        return out;
    }

    public boolean isStream() {
        return true;
    }

    public void close() throws IOException {
        closed = true;
        HttpConnectionManager.remove(this);
        socket open = s;
        s = null;
        if (open != null) {
            open.close();
        }
    }

    // Closes the connections of program id and of the programs above it.
    public static void removeAllconnections(int id) {
        HttpConnectionManager.removeAll(id);
    }

    private void connect() throws IOException {
        if (closed) {
            throw new IOException("closed");
        }
        if (sent) {
            return;
        }
        sent = true;
        s = new socket().open(host, port, 3, 0);
        StringBuffer request = new StringBuffer();
        request.append(method).append(' ').append(file).append(" HTTP/1.0\r\n");
        for (int i = 0; i < requestHeaders.size(); i++) {
            request.append((String) requestHeaders.elementAt(i)).append("\r\n");
        }
        request.append("\r\n");
        OutputStream o = s.getOutputStream();
        o.write(request.toString().getBytes());
        if (out != null && POST.equals(method)) {
            o.write(out.bytes.toByteArray());
        }
        buffered = new BufferedInputStream(s.getInputStream());
        try {
            readHead();
        } catch (IOException e) {
            close();
            throw e;
        }
        in = new InnerInputStream(buffered);
    }

    // The status line ("HTTP/1.x code reason", the reason possibly empty) and the headers,
    // repeated names joined by ", ".
    private void readHead() throws IOException {
        String status = readLine();
        if (status == null || status.length() < 9 || !status.substring(0, 5).equalsIgnoreCase("http/")
            || !status.startsWith("1.", 5) || (status.charAt(7) != '0' && status.charAt(7) != '1')
            || status.charAt(8) != ' ') {
            throw new IOException("bad status line");
        }
        int space = status.indexOf(' ', 9);
        if (space < 0) {
            throw new IOException("bad status line");
        }
        responseCode = decimal(status.substring(9, space));
        if (responseCode <= 0) {
            throw new IOException("bad status line");
        }
        responseMessage = status.substring(space + 1);
        for (;;) {
            String line = readLine();
            if (line == null) {
                throw new IOException("bad headers");
            }
            if (line.length() == 0) {
                return;
            }
            int colon = line.indexOf(':');
            if (colon < 0) {
                throw new IOException("bad header");
            }
            String key = line.substring(0, colon);
            String value = valueOf(line);
            boolean merged = false;
            for (int i = 0; i < responseKeys.size() && !merged; i++) {
                if (sameName((String) responseKeys.elementAt(i), key)) {
                    responseValues.setElementAt(responseValues.elementAt(i) + ", " + value, i);
                    merged = true;
                }
            }
            if (!merged) {
                if (responseKeys.size() >= MAX_HEADERS) {
                    throw new IOException("too many headers");
                }
                responseKeys.addElement(key);
                responseValues.addElement(value);
            }
        }
    }

    // One line ended by CR LF (a lone LF is part of it), without them; null at the end.
    private String readLine() throws IOException {
        StringBuffer line = new StringBuffer();
        boolean cr = false;
        for (;;) {
            int c = buffered.read();
            if (c < 0) {
                return null;
            }
            if (c == '\n' && cr) {
                line.setLength(line.length() - 1);
                return line.toString();
            }
            cr = c == '\r';
            if (line.length() >= MAX_LINE) {
                throw new IOException("line too long");
            }
            line.append((char) c);
        }
    }

    static boolean lineSafe(String s, boolean blanks) {
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c == '\r' || c == '\n' || c == 0x7F || (c < 0x20 && c != '\t')
                || (!blanks && (c == ' ' || c == '\t'))) {
                return false;
            }
        }
        return true;
    }

    static boolean digitsAndDots(String s) {
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if ((c < '0' || c > '9') && c != '.') {
                return false;
            }
        }
        return true;
    }

    static int dotted(String s) {
        return com.tolven.javax.microedition.io.host.convert(s);
    }

    static boolean sameName(String a, String b) {
        return a != null && b != null && a.equalsIgnoreCase(b);
    }

    static int find(Vector lines, String key) {
        for (int i = 0; i < lines.size(); i++) {
            String line = (String) lines.elementAt(i);
            if (sameName(line.substring(0, line.indexOf(':')), key)) {
                return i;
            }
        }
        return -1;
    }

    static String valueOf(String line) {
        int at = line.indexOf(':') + 1;
        while (at < line.length() && (line.charAt(at) == ' ' || line.charAt(at) == '\t')) {
            at++;
        }
        return line.substring(at);
    }

    // Reads the socket's stream in blocks.
    static class BufferedInputStream extends InputStream {
        private InputStream source;
        private byte[] buffer = new byte[2048];
        private int position;
        private int count;

        BufferedInputStream(InputStream source) {
            this.source = source;
        }

        public int read() throws IOException {
            if (position == count && !fill()) {
                return -1;
            }
            return buffer[position++] & 0xFF;
        }

        public int read(byte[] b, int off, int len) throws IOException {
            if (len == 0) {
                return 0;
            }
            if (position == count) {
                // A large read goes straight to the socket.
                if (len >= buffer.length) {
                    return source.read(b, off, len);
                }
                if (!fill()) {
                    return -1;
                }
            }
            int n = Math.min(len, count - position);
            System.arraycopy(buffer, position, b, off, n);
            position += n;
            return n;
        }

        public int available() throws IOException {
            return count - position;
        }

        private boolean fill() throws IOException {
            int n = source.read(buffer, 0, buffer.length);
            position = 0;
            count = n < 0 ? 0 : n;
            return n > 0;
        }
    }

    // The response's body.
    class InnerInputStream extends InputStream {
        private InputStream from;

        InnerInputStream(InputStream from) {
            this.from = from;
        }

        public int read() throws IOException {
            return from.read();
        }

        public int read(byte[] b, int off, int len) throws IOException {
            if (b == null) {
                throw new NullPointerException();
            }
            if (off < 0 || len < 0 || len > b.length - off) {
                throw new IndexOutOfBoundsException();
            }
            return from.read(b, off, len);
        }

        public int available() throws IOException {
            return from.available();
        }

        public void close() throws IOException {
            http.this.close();
        }
    }

    // The request's body, kept until the request goes.
    class InnerOutputStream extends OutputStream {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream();

        public void write(int b) throws IOException {
            if (sent) {
                throw new IOException("already connected");
            }
            bytes.write(b);
        }

        public void write(byte[] b, int off, int len) throws IOException {
            if (sent) {
                throw new IOException("already connected");
            }
            bytes.write(b, off, len);
        }
    }

    // The open connections of each program, closed when it ends.
    static class HttpConnectionManager {
        static Vector entries = new Vector();
        static Object lock = new Object();

        static class HttpConnectionEntry {
            http connection;
            int owner;

            HttpConnectionEntry(http connection, int owner) {
                this.connection = connection;
                this.owner = owner;
            }
        }

        static void add(http c) {
            synchronized (lock) {
                entries.addElement(new HttpConnectionEntry(c, c.owner));
            }
        }

        static void remove(http c) {
            synchronized (lock) {
                for (int i = entries.size() - 1; i >= 0; i--) {
                    if (((HttpConnectionEntry) entries.elementAt(i)).connection == c) {
                        entries.removeElementAt(i);
                    }
                }
            }
        }

        static void removeAll(int id) {
            Vector gone = new Vector();
            synchronized (lock) {
                for (int i = entries.size() - 1; i >= 0; i--) {
                    HttpConnectionEntry e = (HttpConnectionEntry) entries.elementAt(i);
                    if (e.owner >= id) {
                        gone.addElement(e.connection);
                        entries.removeElementAt(i);
                    }
                }
            }
            for (int i = 0; i < gone.size(); i++) {
                try {
                    ((http) gone.elementAt(i)).close();
                } catch (IOException e) {
                    // its socket went with the program
                }
            }
        }
    }
}
