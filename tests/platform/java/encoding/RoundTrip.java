package encoding;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.Reader;
import java.io.Writer;

// A Korean text through String, readers, writers and System.out in the default encoding and
// under its other names; prints the bytes each way gives and whether the text came back.
public class RoundTrip {
    // "안녕하세요 한글 ㄱ" and a symbol of row 0xA1 (private use).
    static final String TEXT = "\uc548\ub155\ud558\uc138\uc694 \ud55c\uae00 \u3131\ue1a1";

    // One byte at a time and nothing more available, so that the reader waits between the
    // bytes of a character.
    static class Trickle extends InputStream {
        private final byte[] bytes;
        private int pos;

        Trickle(byte[] bytes) {
            this.bytes = bytes;
        }

        public int read() {
            return pos < bytes.length ? bytes[pos++] & 0xff : -1;
        }

        public int available() {
            return 0;
        }
    }

    public static void main(String[] args) throws Exception {
        byte[] bytes = TEXT.getBytes();
        System.out.println("getBytes " + hex(bytes));
        System.out.println("new String " + TEXT.equals(new String(bytes)));
        System.out.println("part " + new String(bytes, 11, 4).equals("\ud55c\uae00"));
        String[] names = {"EUC_KR", "EUC-KR", "KSC5601", "ks_c_5601-1987", "cp949"};
        for (int i = 0; i < names.length; i++) {
            System.out.println(names[i] + " " + hex(TEXT.getBytes(names[i])) + " " +
                               TEXT.equals(new String(bytes, names[i])));
        }

        ByteArrayOutputStream sink = new ByteArrayOutputStream();
        Writer w = new OutputStreamWriter(sink);
        w.write(TEXT);
        w.write('\uac00');
        w.close();
        System.out.println("writer " + hex(sink.toByteArray()));

        StringBuffer read = new StringBuffer();
        Reader r = new InputStreamReader(new ByteArrayInputStream(bytes));
        char[] buf = new char[3];
        for (int n; (n = r.read(buf, 0, buf.length)) > 0;) {
            read.append(buf, 0, n);
        }
        System.out.println("reader " + TEXT.equals(read.toString()));
        read.setLength(0);
        r = new InputStreamReader(new Trickle(bytes), "EUC-KR");
        for (int c; (c = r.read()) >= 0;) {
            read.append((char) c);
        }
        System.out.println("trickle " + TEXT.equals(read.toString()));

        byte[] cut = {0x41, (byte) 0xb0};
        System.out.println("cut " + new String(cut).equals("A?"));

        System.out.println(TEXT);
        System.out.print('\ud55c');
        System.out.println(new char[] {'\uae00', '!'});
        System.out.println("== end");
    }

    static String hex(byte[] b) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            s.append(Integer.toHexString((b[i] & 0xff) | 0x100).substring(1));
        }
        return s.toString();
    }
}
