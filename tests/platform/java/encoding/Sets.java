package encoding;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.Reader;
import java.io.Writer;

// Texts and byte strings through String, the writer and the reader in each encoding the
// library knows (and the default): prints the bytes and characters each way gives.
public class Sets {
    static final String[] TEXTS = {
        "Hi, 0-9~\u007f", // ASCII
        "caf\u00e9 \u00fc\u00df\u00ff\u0080", // Latin-1
        "\uc548\ub155 \ud55c\uae00 \u3131\ue1a1", // Korean, a symbol of row 0xA1
        "\u4e00\u20ac\ud7a3\uffff\u0100\u3000", // none of them in KS C 5601's mapped rows
    };
    static final String[] BYTES = {
        "41b0a142", "caa1", "41b0", "e9ff80ad", "c3a9e282ac", "c341", "f09f9880", "e282", "b0a0c9fe",
    };
    static final String[] NAMES = {null, "EUC_KR", "ISO8859_1", "ASCII", "UTF8"};

    public static void main(String[] args) throws Exception {
        for (int n = 0; n < NAMES.length; n++) {
            String name = NAMES[n];
            String label = name == null ? "default" : name;
            for (int t = 0; t < TEXTS.length; t++) {
                String text = TEXTS[t];
                byte[] s = name == null ? text.getBytes() : text.getBytes(name);
                ByteArrayOutputStream sink = new ByteArrayOutputStream();
                Writer w = name == null ? new OutputStreamWriter(sink)
                                        : new OutputStreamWriter(sink, name);
                for (int i = 0; i < text.length(); i += 2) {
                    w.write(text, i, Math.min(2, text.length() - i));
                }
                w.close();
                System.out.println(label + " " + t + " " + hex(s) + " " + hex(sink.toByteArray()));
            }
            for (int b = 0; b < BYTES.length; b++) {
                byte[] bytes = unhex(BYTES[b]);
                String s = name == null ? new String(bytes) : new String(bytes, name);
                Reader r = name == null ? new InputStreamReader(new ByteArrayInputStream(bytes))
                                        : new InputStreamReader(new ByteArrayInputStream(bytes), name);
                StringBuffer read = new StringBuffer();
                char[] buf = new char[2];
                for (int k; (k = r.read(buf, 0, buf.length)) > 0;) {
                    read.append(buf, 0, k);
                }
                System.out.println(label + " " + BYTES[b] + " " + chars(s) + " " + chars(read.toString()));
            }
        }
    }

    static String hex(byte[] b) {
        StringBuffer out = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            out.append(Integer.toHexString((b[i] & 0xff) | 0x100).substring(1));
        }
        return out.toString();
    }

    static String chars(String s) {
        StringBuffer out = new StringBuffer();
        for (int i = 0; i < s.length(); i++) {
            if (i > 0) {
                out.append('.');
            }
            out.append(Integer.toHexString(s.charAt(i)));
        }
        return out.toString();
    }

    static byte[] unhex(String h) {
        byte[] b = new byte[h.length() / 2];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) Integer.parseInt(h.substring(2 * i, 2 * i + 2), 16);
        }
        return b;
    }
}
