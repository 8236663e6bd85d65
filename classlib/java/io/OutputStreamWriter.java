package java.io;

import com.tolven.ostra.encoding.EUC_KR.Encoder;

// Characters to bytes in a named encoding (see InputStreamReader). The encoders of String
// use this class.
public class OutputStreamWriter extends Writer {
    private OutputStream out;
    private int kind;

    public OutputStreamWriter(OutputStream out) {
        super(out);
        this.out = out;
        this.kind = InputStreamReader.defaultKind();
    }

    public OutputStreamWriter(OutputStream out, String enc) throws UnsupportedEncodingException {
        super(out);
        if (enc == null) {
            throw new NullPointerException("charsetName");
        }
        this.out = out;
        this.kind = InputStreamReader.kindOf(enc);
    }

    public String getEncoding() {
        if (out == null) {
            return null;
        }
        switch (kind) {
        case InputStreamReader.LATIN1:
            return "ISO8859_1";
        case InputStreamReader.ASCII:
            return "ASCII";
        case InputStreamReader.UTF8:
            return "UTF8";
        default:
            return "EUC_KR";
        }
    }

    // Bytes of src[off, off + len) in the encoding; dst needs room for 3 bytes a char.
    static int encode(int kind, char[] src, int off, int len, byte[] dst) {
        if (kind == InputStreamReader.KSC5601) {
            return Encoder.charToByte(src, off, len, dst, 0, dst.length);
        }
        int n = 0;
        for (int i = off; i < off + len; i++) {
            n += encodeChar(kind, src[i], dst, n);
        }
        return n;
    }

    // The bytes of one character at dst[off] in an encoding other than KS C 5601: 1 to 3.
    private static int encodeChar(int kind, char c, byte[] dst, int off) {
        if (c < 0x80) {
            dst[off] = (byte) c;
            return 1;
        }
        switch (kind) {
        case InputStreamReader.UTF8:
            if (c < 0x800) {
                dst[off] = (byte) (0xC0 | (c >> 6));
                dst[off + 1] = (byte) (0x80 | (c & 0x3F));
                return 2;
            }
            dst[off] = (byte) (0xE0 | (c >> 12));
            dst[off + 1] = (byte) (0x80 | ((c >> 6) & 0x3F));
            dst[off + 2] = (byte) (0x80 | (c & 0x3F));
            return 3;
        case InputStreamReader.ASCII:
            dst[off] = (byte) '?';
            return 1;
        default:
            dst[off] = c < 0x100 ? (byte) c : (byte) '?';
            return 1;
        }
    }

    public void write(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            ensureOpen();
            if (off < 0 || len < 0 || len > cbuf.length - off) {
                throw new IndexOutOfBoundsException();
            }
            byte[] bytes = new byte[len * 3];
            int n = encode(kind, cbuf, off, len, bytes);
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
