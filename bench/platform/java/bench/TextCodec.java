package bench;

import java.io.OutputStream;
import java.io.PrintStream;

// Conversions between bytes and characters in the default encoding (KS C 5601, through the
// EUC-KR natives) and in ISO-8859-1 (through a reader and a writer, as every encoding went
// before), on ASCII and on Korean text; prints the best of five rounds of each in microseconds
// per kilobyte of the text's bytes in the default encoding.
public class TextCodec {
    static final int ROUNDS = 5;
    static final int ROUND_MILLIS = 30;

    static class Discard extends OutputStream {
        public void write(int b) {
        }

        public void write(byte[] b, int off, int len) {
        }
    }

    public static void main(String[] args) throws Exception {
        StringBuffer ascii = new StringBuffer();
        StringBuffer korean = new StringBuffer();
        while (ascii.length() < 1024) {
            ascii.append("The quick brown fox jumps over the lazy dog. ");
        }
        while (korean.length() < 512) {
            korean.append("\ud55c\uae00 \ud0a4\ubcf4\ub4dc\ub85c \uc785\ub825\ud569\ub2c8\ub2e4. ");
        }
        String a = ascii.toString().substring(0, 1024);
        String k = korean.toString().substring(0, 512);
        byte[] aBytes = a.getBytes();
        byte[] kBytes = k.getBytes();
        PrintStream out = new PrintStream(new Discard());
        for (int kind = 0; kind < NAMES.length; kind++) {
            double best = Double.MAX_VALUE;
            int bytes = KOREAN[kind] ? kBytes.length : aBytes.length;
            for (int round = 0; round < ROUNDS; round++) {
                long start = System.currentTimeMillis();
                long elapsed;
                int count = 0;
                do {
                    switch (kind) {
                    case 0: new String(aBytes); break;
                    case 1: new String(kBytes); break;
                    case 2: new String(aBytes, "ISO8859_1"); break;
                    case 3: a.getBytes(); break;
                    case 4: a.getBytes("ISO8859_1"); break;
                    case 5: k.getBytes(); break;
                    case 6: out.print(a); break;
                    default: out.print(k); break;
                    }
                    count++;
                    elapsed = System.currentTimeMillis() - start;
                } while (elapsed < ROUND_MILLIS);
                double us = elapsed * 1000.0 * 1024 / ((double) count * bytes);
                if (us < best) {
                    best = us;
                }
            }
            System.out.println(NAMES[kind] + ": " + (long) best + " us/KB");
        }
        System.out.println("== end");
    }

    static final String[] NAMES = {
        "new String(ascii)", "new String(korean)", "new String(ascii, ISO8859_1)",
        "ascii.getBytes()", "ascii.getBytes(ISO8859_1)", "korean.getBytes()",
        "PrintStream.print(ascii)", "PrintStream.print(korean)"
    };
    static final boolean[] KOREAN = {false, true, false, false, false, true, false, true};
}
