package java.io;

import com.tolven.ostra.encoding.EUC_KR.Decoder;

// Characters from bytes in a named encoding: ISO-8859-1, US-ASCII, UTF-8, or the handset's
// KS C 5601 (EUC-KR), which is also the default. The decoders of String use this class.
public class InputStreamReader extends Reader {
    static final int KSC5601 = 0;
    static final int LATIN1 = 1;
    static final int ASCII = 2;
    static final int UTF8 = 3;

    private static final String[] NAMES = {
        "EUC_KR", "ISO8859_1", "ASCII", "UTF8"
    };
    // Accepted names of each encoding, upper case, '-' and '_' dropped.
    private static final String[] ALIASES = {
        "EUCKR", "KSC5601", "KSC56011987", "CP949", "MS949", "ISO88591", "88591", "LATIN1",
        "USASCII", "ASCII", "UTF8"
    };
    private static final int[] ALIAS_KINDS = {
        KSC5601, KSC5601, KSC5601, KSC5601, KSC5601, LATIN1, LATIN1, LATIN1, ASCII, ASCII, UTF8
    };

    private InputStream in;
    private int kind;
    private byte[] pending = new byte[4];
    private int pendingCount;

    public InputStreamReader(InputStream in) {
        super(in);
        this.in = in;
        this.kind = defaultKind();
    }

    public InputStreamReader(InputStream in, String enc) throws UnsupportedEncodingException {
        super(in);
        if (enc == null) {
            throw new NullPointerException("charsetName");
        }
        this.in = in;
        this.kind = kindOf(enc);
    }

    static int defaultKind() {
        String enc = null;
        try {
            enc = System.getProperty("microedition.encoding");
        } catch (RuntimeException e) {
        }
        if (enc != null) {
            try {
                return kindOf(enc);
            } catch (UnsupportedEncodingException e) {
            }
        }
        return KSC5601;
    }

    static int kindOf(String enc) throws UnsupportedEncodingException {
        StringBuffer key = new StringBuffer(enc.length());
        for (int i = 0; i < enc.length(); i++) {
            char c = enc.charAt(i);
            if (c != '-' && c != '_') {
                key.append(Character.toUpperCase(c));
            }
        }
        String k = key.toString();
        for (int i = 0; i < ALIASES.length; i++) {
            if (ALIASES[i].equals(k)) {
                return ALIAS_KINDS[i];
            }
        }
        throw new UnsupportedEncodingException(enc);
    }

    public String getEncoding() {
        return in == null ? null : NAMES[kind];
    }

    // Bytes of the character that starts with lead.
    static int sequenceLength(int kind, int lead) {
        if (kind == UTF8) {
            if (lead < 0xC0) {
                return 1;
            }
            return lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
        }
        return kind == KSC5601 && Decoder.isLead(lead) ? 2 : 1;
    }

    private static char decodeOne(int kind, byte[] b, int i, int length) {
        int lead = b[i] & 0xff;
        switch (kind) {
        case ASCII:
            return lead < 0x80 ? (char) lead : '\ufffd';
        case UTF8:
            if (length == 1) {
                return lead < 0x80 ? (char) lead : '\ufffd';
            }
            for (int k = 1; k < length; k++) {
                if ((b[i + k] & 0xC0) != 0x80) {
                    return '\ufffd';
                }
            }
            if (length == 2) {
                return (char) (((lead & 0x1F) << 6) | (b[i + 1] & 0x3F));
            }
            if (length == 3) {
                return (char) (((lead & 0x0F) << 12) | ((b[i + 1] & 0x3F) << 6)
                               | (b[i + 2] & 0x3F));
            }
            return '\ufffd';
        default:
            return (char) lead;
        }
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
                if (pendingCount == sequenceLength(kind, pending[0] & 0xff)) {
                    if (kind == KSC5601) {
                        n += Decoder.byteToChar(pending, 0, pendingCount, cbuf, off + n, 1);
                    } else {
                        cbuf[off + n++] = decodeOne(kind, pending, 0, pendingCount);
                    }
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
