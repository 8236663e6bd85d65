package java.io;

import com.tolven.ostra.encoding.EncodingManager;
import com.tolven.ostra.encoding.Encoder;

// Characters to bytes in a set that EncodingManager knows, by default its default (the
// handset's KS C 5601).
public class OutputStreamWriter extends Writer {
    private OutputStream out;
    private final String name;
    private final Encoder encoder;

    public OutputStreamWriter(OutputStream out) {
        super(out);
        this.out = out;
        this.name = EncodingManager.getDefaultEncoding();
        this.encoder = encoderOf(name);
    }

    public OutputStreamWriter(OutputStream out, String enc) throws UnsupportedEncodingException {
        super(out);
        if (enc == null) {
            throw new NullPointerException("charsetName");
        }
        this.out = out;
        this.name = EncodingManager.getEncodingName(enc);
        this.encoder = EncodingManager.getEncoder(name);
    }

    // A set's own name is always known.
    static Encoder encoderOf(String name) {
        try {
            return EncodingManager.getEncoder(name);
        } catch (UnsupportedEncodingException e) {
            throw new RuntimeException(name);
        }
    }

    public String getEncoding() {
        return out == null ? null : name;
    }

    public void write(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            ensureOpen();
            if (off < 0 || len < 0 || len > cbuf.length - off) {
                throw new IndexOutOfBoundsException();
            }
            byte[] bytes = new byte[len * encoder.maxBytesPerChar()];
            int n = encoder.encode(cbuf, off, len, bytes, 0, bytes.length);
            out.write(bytes, 0, n);
        }
    }

    public void write(int c) throws IOException {
        char[] cb = new char[1];
        cb[0] = (char) c;
        write(cb, 0, 1);
    }

    public void flush() throws IOException {
        synchronized (lock) {
            ensureOpen();
            out.flush();
        }
    }

    public void close() throws IOException {
        synchronized (lock) {
            if (out == null) {
                return;
            }
            out.flush();
            out.close();
            out = null;
        }
    }

    private void ensureOpen() throws IOException {
        if (out == null) {
            throw new IOException("Stream closed");
        }
    }
}
