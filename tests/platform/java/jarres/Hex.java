package jarres;

import java.io.IOException;
import java.io.InputStream;

// Lines of 64 bytes in hex, then the byte count; read in blocks after a first single byte.
class Hex {
    private static final char[] DIGITS = "0123456789abcdef".toCharArray();

    static void dump(InputStream in) throws IOException {
        byte[] block = new byte[1000];
        StringBuffer line = new StringBuffer();
        int total = 0;
        int first = in.read();
        if (first >= 0) {
            total = put(line, first, total);
        }
        for (int n = in.read(block, 0, block.length); n > 0;
             n = in.read(block, 0, block.length)) {
            for (int i = 0; i < n; i++) {
                total = put(line, block[i] & 0xff, total);
            }
        }
        if (line.length() > 0) {
            System.out.println(line.toString());
        }
        System.out.println(total + " bytes");
    }

    private static int put(StringBuffer line, int b, int total) {
        line.append(DIGITS[b >> 4]).append(DIGITS[b & 15]);
        if (++total % 64 == 0) {
            System.out.println(line.toString());
            line.setLength(0);
        }
        return total;
    }
}
