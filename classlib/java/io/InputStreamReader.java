package java.io;

import com.tolven.ostra.encoding.Decoder;
import com.tolven.ostra.encoding.EncodingManager;

// Characters from bytes in a set that EncodingManager knows, by default its default (the
// handset's KS C 5601). Reads no byte beyond the characters it hands out.
public class InputStreamReader extends Reader {
    private InputStream in;
    private final String name;
    private final Decoder decoder;
    private byte[] pending = new byte[4];
    private int pendingCount;

    public InputStreamReader(InputStream in) {
        super(in);
        this.in = in;
        this.name = EncodingManager.getDefaultEncoding();
        this.decoder = decoderOf(name);
    }

    public InputStreamReader(InputStream in, String enc) throws UnsupportedEncodingException {
        super(in);
        if (enc == null) {
            throw new NullPointerException("charsetName");
        }
        this.in = in;
        this.name = EncodingManager.getEncodingName(enc);
        this.decoder = EncodingManager.getDecoder(name);
    }

    // A set's own name is always known.
    static Decoder decoderOf(String name) {
        try {
            return EncodingManager.getDecoder(name);
        } catch (UnsupportedEncodingException e) {
            throw new RuntimeException(name);
        }
    }

    public String getEncoding() {
        return in == null ? null : name;
    }

    public int read(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            ensureOpen();
            if (off < 0 || len < 0 || len > cbuf.length - off) {
                throw new IndexOutOfBoundsException();
            }
            if (len == 0) {
                return 0;
            }
            int n = 0;
            while (n < len) {
                if (n > 0 && pendingCount == 0 && in.available() <= 0) {
                    break;
                }
                int b = in.read();
                if (b < 0) {
                    if (pendingCount > 0) {
                        pendingCount = 0;
                        cbuf[off + n++] = '?';
                    }
                    break;
                }
                pending[pendingCount++] = (byte) b;
                if (pendingCount == decoder.sequenceLength(pending[0] & 0xff)) {
                    n += decoder.decode(pending, 0, pendingCount, cbuf, off + n, 1);
                    pendingCount = 0;
                }
            }
            return n == 0 ? -1 : n;
        }
    }

    public boolean ready() throws IOException {
        synchronized (lock) {
            ensureOpen();
            return in.available() > 0;
        }
    }

    public void close() throws IOException {
        synchronized (lock) {
            if (in == null) {
                return;
            }
            in.close();
            in = null;
        }
    }

    private void ensureOpen() throws IOException {
        if (in == null) {
            throw new IOException("Stream closed");
        }
    }
}
