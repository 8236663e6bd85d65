package encoding;

import com.tolven.ostra.encoding.CaseConverter;
import com.tolven.ostra.encoding.Decoder;
import com.tolven.ostra.encoding.EncodingManager;
import com.tolven.ostra.encoding.Encoder;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;

// What EncodingManager answers for names, the sets' conversions over whole ranges, and the
// case converters: printed for the test to compare.
public class Manager {
    static final String[] NAMES = {
        "EUC_KR", "euc-kr", "KSC5601", "ks_c_5601-1987", "CP949", "ms949", "ISO8859_1",
        "ISO-8859-1", "8859_1", "latin1", "US-ASCII", "ascii", "UTF-8", "utf8",
    };
    static final String[] UNKNOWN = {"UTF-16", "", "EUC", "KSC5601X", "SJIS", "ISO-8859-2"};
    static final String[] CONVERTERS = {"EUC_KR", "ISO8859_1", "UTF8", "ASCII"};
    static final char[] CASES = {
        'a', 'z', 'A', 'Z', '@', '[', '`', '{', '5', '\u00e0', '\u00c0', '\u00fe', '\u00de',
        '\u00f7', '\u00d7', '\u00ff', '\u00df', '\u00b5', '\u0101', '\u0100', '\uac00', '\uff41',
    };

    static String cls(Object o) {
        String name = o.getClass().getName();
        return name.substring(name.lastIndexOf('.', name.lastIndexOf('.') - 1) + 1);
    }

    public static void main(String[] args) throws Exception {
        for (int i = 0; i < NAMES.length; i++) {
            String n = NAMES[i];
            InputStreamReader r = new InputStreamReader(new ByteArrayInputStream(new byte[0]), n);
            OutputStreamWriter w = new OutputStreamWriter(new ByteArrayOutputStream(), n);
            System.out.println(n + " " + EncodingManager.getEncodingName(n) + " "
                               + cls(EncodingManager.getDecoder(n)) + " "
                               + cls(EncodingManager.getEncoder(n)) + " "
                               + cls(EncodingManager.getCaseConverter(n)) + " " + r.getEncoding()
                               + " " + w.getEncoding() + " "
                               + (EncodingManager.getDecoder(n) == EncodingManager.getDecoder(
                                      EncodingManager.getEncodingName(n))));
        }
        System.out.println("default " + EncodingManager.getDefaultEncoding());
        for (int i = 0; i < UNKNOWN.length; i++) {
            String n = UNKNOWN[i];
            String[] how = new String[4];
            for (int k = 0; k < 4; k++) {
                try {
                    switch (k) {
                    case 0: EncodingManager.getDecoder(n); break;
                    case 1: EncodingManager.getCaseConverter(n); break;
                    case 2: new InputStreamReader(new ByteArrayInputStream(new byte[0]), n); break;
                    default: "x".getBytes(n); break;
                    }
                    how[k] = "accepted";
                } catch (Exception e) {
                    how[k] = e.getClass().getName();
                }
            }
            System.out.println("unknown '" + n + "' " + how[0] + " " + how[1] + " " + how[2] + " "
                               + how[3]);
        }

        // Latin-1: the 256 bytes there and back; a Hangul syllable is '?'.
        Decoder latin = EncodingManager.getDecoder("ISO8859_1");
        Encoder latinOut = EncodingManager.getEncoder("ISO8859_1");
        byte[] all = new byte[256];
        for (int i = 0; i < 256; i++) {
            all[i] = (byte) i;
        }
        char[] chars = latin.decode(all, 0, 256);
        int wrong = 0;
        for (int i = 0; i < chars.length; i++) {
            wrong += chars[i] == i ? 0 : 1;
        }
        byte[] back = latinOut.encode(chars, 0, chars.length);
        int differ = back.length == 256 ? 0 : 1;
        for (int i = 0; differ == 0 && i < 256; i++) {
            differ += back[i] == all[i] ? 0 : 1;
        }
        char[] hangul = {'\uac00', 'A'};
        byte[] q = latinOut.encode(hangul, 0, 2);
        System.out.println("latin1 " + chars.length + " wrong " + wrong + " back differs " + differ
                           + " ac00 " + Integer.toHexString(q[0]) + " " + Integer.toHexString(q[1]));

        // The 2350 Hangul syllables of KS X 1001 through the manager's EUC-KR set.
        Decoder ko = EncodingManager.getDecoder("EUC-KR");
        Encoder koOut = EncodingManager.getEncoder("EUC-KR");
        byte[] pairs = new byte[2350 * 2];
        int p = 0;
        for (int lead = 0xB0; lead <= 0xC8; lead++) {
            for (int trail = 0xA1; trail <= 0xFE; trail++) {
                pairs[p++] = (byte) lead;
                pairs[p++] = (byte) trail;
            }
        }
        char[] syllables = ko.decode(pairs, 0, pairs.length);
        int notNative = 0;
        for (int i = 0; i < syllables.length; i++) {
            int c = com.tolven.ostra.encoding.EUC_KR.Decoder.Tounicode(pairs[2 * i] & 0xff,
                                                                        pairs[2 * i + 1] & 0xff);
            notNative += syllables[i] == c ? 0 : 1;
        }
        byte[] encoded = koOut.encode(syllables, 0, syllables.length);
        int notNativeBytes = encoded.length == pairs.length ? 0 : 1;
        for (int i = 0; notNativeBytes == 0 && i < syllables.length; i++) {
            int code = com.tolven.ostra.encoding.EUC_KR.Encoder.Toksc5601(syllables[i]);
            notNativeBytes += ((encoded[2 * i] & 0xff) << 8 | (encoded[2 * i + 1] & 0xff)) == code
                                  ? 0 : 1;
            notNativeBytes += encoded[2 * i] == pairs[2 * i] && encoded[2 * i + 1] == pairs[2 * i + 1]
                                  ? 0 : 1;
        }
        System.out.println("hangul " + syllables.length + " chars unlike the natives " + notNative
                           + " bytes unlike the natives " + notNativeBytes);
        StringBuffer line = new StringBuffer();
        for (int i = 0; i < syllables.length; i++) {
            line.append(Integer.toHexString(syllables[i]));
            if (i % 94 == 93) {
                System.out.println(line);
                line.setLength(0);
            } else {
                line.append(' ');
            }
        }

        for (int k = 0; k < CONVERTERS.length; k++) {
            CaseConverter cc = EncodingManager.getCaseConverter(CONVERTERS[k]);
            StringBuffer out = new StringBuffer(CONVERTERS[k]);
            for (int i = 0; i < CASES.length; i++) {
                out.append(' ').append(Integer.toHexString(cc.toUpperCase(CASES[i])));
                out.append('/').append(Integer.toHexString(cc.toLowerCase(CASES[i])));
            }
            String up = cc.toUpperCase("Caf\u00e9!");
            out.append(" |");
            for (int i = 0; i < up.length(); i++) {
                out.append(' ').append(Integer.toHexString(up.charAt(i)));
            }
            System.out.println(out + " " + cc.toLowerCase("QZ"));
        }
        System.out.println("== end");
    }
}
