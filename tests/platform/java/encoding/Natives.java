package encoding;

import com.tolven.ostra.encoding.EUC_KR.Decoder;
import com.tolven.ostra.encoding.EUC_KR.Encoder;

// Runs the cases that nextCase hands over through the four natives and prints what each
// answers. A case is a line of words:
//   tok <char>                      Encoder.Toksc5601
//   tou <lead> <trail>              Decoder.Tounicode
//   enc|dec <srcOffset> <srcLength> <dstOffset> <dstLength> <dstSize|null> <src...|null>
// numbers in hex, a leading '-' for negative ones. The destination starts filled with ee
// (eeee for chars); a guard array allocated right after it must come through unchanged.
public class Natives {
    static native String nextCase();

    public static void main(String[] args) {
        String line;
        while ((line = nextCase()) != null) {
            System.out.println(run(words(line)));
        }
        System.out.println("== end");
    }

    static String run(String[] w) {
        if (w[0].equals("tok")) {
            return Integer.toHexString(Encoder.Toksc5601(number(w[1])));
        }
        if (w[0].equals("tou")) {
            return Integer.toHexString(Decoder.Tounicode(number(w[1]), number(w[2])));
        }
        boolean enc = w[0].equals("enc");
        int srcOffset = number(w[1]);
        int srcLength = number(w[2]);
        int dstOffset = number(w[3]);
        int dstLength = number(w[4]);
        boolean nullDst = w[5].equals("null");
        boolean nullSrc = w.length > 6 && w[6].equals("null");
        int srcSize = nullSrc ? 0 : w.length - 6;
        int dstSize = nullDst ? 0 : number(w[5]);
        char[] chars = null;
        byte[] bytes = null;
        if (enc) {
            chars = nullSrc ? null : new char[srcSize];
            bytes = nullDst ? null : new byte[dstSize];
        } else {
            bytes = nullSrc ? null : new byte[srcSize];
            chars = nullDst ? null : new char[dstSize];
        }
        byte[] guard = new byte[16];
        for (int i = 0; i < guard.length; i++) {
            guard[i] = 0x5a;
        }
        for (int i = 0; i < srcSize; i++) {
            if (enc) {
                chars[i] = (char) number(w[6 + i]);
            } else {
                bytes[i] = (byte) number(w[6 + i]);
            }
        }
        for (int i = 0; i < dstSize; i++) {
            if (enc) {
                bytes[i] = (byte) 0xee;
            } else {
                chars[i] = (char) 0xeeee;
            }
        }
        StringBuffer out = new StringBuffer();
        try {
            int n =
                enc ? Encoder.charToByte(chars, srcOffset, srcLength, bytes, dstOffset, dstLength)
                    : Decoder.byteToChar(bytes, srcOffset, srcLength, chars, dstOffset, dstLength);
            out.append(n).append(':');
            for (int i = 0; i < dstSize; i++) {
                out.append(' ').append(Integer.toHexString(enc ? bytes[i] & 0xff : chars[i]));
            }
        } catch (RuntimeException e) {
            out.append(e.getClass().getName());
        }
        for (int i = 0; i < guard.length; i++) {
            if (guard[i] != 0x5a) {
                out.append(" guard overwritten");
                break;
            }
        }
        return out.toString();
    }

    static int number(String s) {
        return s.startsWith("-") ? -(int) Long.parseLong(s.substring(1), 16)
                                 : (int) Long.parseLong(s, 16);
    }

    static String[] words(String line) {
        int count = 1;
        for (int i = 0; i < line.length(); i++) {
            if (line.charAt(i) == ' ') {
                count++;
            }
        }
        String[] w = new String[count];
        int start = 0;
        for (int k = 0; k < count; k++) {
            int end = line.indexOf(' ', start);
            if (end < 0) {
                end = line.length();
            }
            w[k] = line.substring(start, end);
            start = end + 1;
        }
        return w;
    }
}
