package com.tolven.ostra.encoding;

import java.io.UnsupportedEncodingException;

// The character sets the library knows, by name: the handset's KS C 5601 (EUC_KR, also the
// default), ISO8859_1, ASCII and UTF8, each under its aliases; and each set's decoder, encoder
// and case converter.
public class EncodingManager {
    public static final String EUC_KR = "EUC_KR";
    public static final String ISO8859_1 = "ISO8859_1";
    public static final String ASCII = "ASCII";
    public static final String UTF8 = "UTF8";

    private static final String[] NAMES = {EUC_KR, ISO8859_1, ASCII, UTF8};
    // Accepted names of each set, upper case, '-' and '_' dropped.
    private static final String[] ALIASES = {
        "EUCKR", "KSC5601", "KSC56011987", "CP949", "MS949", "ISO88591", "88591", "LATIN1",
        "USASCII", "ASCII", "UTF8"
    };
    private static final int[] ALIAS_SETS = {0, 0, 0, 0, 0, 1, 1, 1, 2, 2, 3};

    private static final Decoder[] decoders = new Decoder[4];
    private static final Encoder[] encoders = new Encoder[4];
    private static final CaseConverter[] converters = new CaseConverter[4];

    private EncodingManager() {
    }

    // The set's own name for any of its names.
    public static String getEncodingName(String enc) throws UnsupportedEncodingException {
        return NAMES[setOf(enc)];
    }

    // The set that "microedition.encoding" names, else EUC_KR.
    public static String getDefaultEncoding() {
        String enc = null;
        try {
            enc = System.getProperty("microedition.encoding");
        } catch (RuntimeException e) {
        }
        if (enc != null) {
            try {
                return getEncodingName(enc);
            } catch (UnsupportedEncodingException e) {
            }
        }
        return EUC_KR;
    }

    public static synchronized Decoder getDecoder(String enc) throws UnsupportedEncodingException {
        int set = setOf(enc);
        if (decoders[set] == null) {
            switch (set) {
            case 0: decoders[set] = new com.tolven.ostra.encoding.EUC_KR.Decoder(); break;
            case 1: decoders[set] = new com.tolven.ostra.encoding.ISO8859_1.Decoder(); break;
            case 2: decoders[set] = new AsciiDecoder(); break;
            default: decoders[set] = new Utf8Decoder(); break;
            }
        }
        return decoders[set];
    }

    public static synchronized Encoder getEncoder(String enc) throws UnsupportedEncodingException {
        int set = setOf(enc);
        if (encoders[set] == null) {
            switch (set) {
            case 0: encoders[set] = new com.tolven.ostra.encoding.EUC_KR.Encoder(); break;
            case 1: encoders[set] = new com.tolven.ostra.encoding.ISO8859_1.Encoder(); break;
            case 2: encoders[set] = new AsciiEncoder(); break;
            default: encoders[set] = new Utf8Encoder(); break;
            }
        }
        return encoders[set];
    }

    public static synchronized CaseConverter getCaseConverter(String enc)
        throws UnsupportedEncodingException {
        int set = setOf(enc);
        if (converters[set] == null) {
            switch (set) {
            case 0: converters[set] = new com.tolven.ostra.encoding.EUC_KR.CaseConverter(); break;
            case 1: converters[set] = new com.tolven.ostra.encoding.ISO8859_1.CaseConverter(); break;
            default: converters[set] = new AsciiCaseConverter(); break;
            }
        }
        return converters[set];
    }

    private static int setOf(String enc) throws UnsupportedEncodingException {
        if (enc == null) {
            throw new NullPointerException("charsetName");
        }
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
                return ALIAS_SETS[i];
            }
        }
        throw new UnsupportedEncodingException(enc);
    }

    // ASCII and UTF-8 share ASCII's single bytes.
    static class AsciiCaseConverter extends CaseConverter {
        AsciiCaseConverter() {
            super(0x80);
        }
    }

    // Bytes above 0x7F are no ASCII: U+FFFD.
    static class AsciiDecoder extends Decoder {
        public int decode(byte[] src, int srcOffset, int srcLength, char[] dst, int dstOffset,
                          int dstLength) {
            int n = Math.min(srcLength, dstLength);
            for (int i = 0; i < n; i++) {
                int b = src[srcOffset + i] & 0xff;
                dst[dstOffset + i] = b < 0x80 ? (char) b : '\ufffd';
            }
            return Math.max(n, 0);
        }
    }

    static class AsciiEncoder extends Encoder {
        public int encode(char[] src, int srcOffset, int srcLength, byte[] dst, int dstOffset,
                          int dstLength) {
            int n = Math.min(srcLength, dstLength);
            for (int i = 0; i < n; i++) {
                char c = src[srcOffset + i];
                dst[dstOffset + i] = c < 0x80 ? (byte) c : (byte) '?';
            }
            return Math.max(n, 0);
        }
    }

    // Sequences of one to three bytes; a four-byte sequence, a bad continuation or a lone
    // continuation byte is U+FFFD, a sequence that the range cuts short '?'.
    static class Utf8Decoder extends Decoder {
        public int sequenceLength(int lead) {
            if (lead < 0xC0) {
                return 1;
            }
            return lead < 0xE0 ? 2 : (lead < 0xF0 ? 3 : 4);
        }

        public int decode(byte[] src, int srcOffset, int srcLength, char[] dst, int dstOffset,
                          int dstLength) {
            int i = srcOffset;
            int end = srcOffset + Math.max(srcLength, 0);
            int n = 0;
            while (i < end && n < dstLength) {
                int length = sequenceLength(src[i] & 0xff);
                if (end - i < length) {
                    dst[dstOffset + n++] = '?';
                    break;
                }
                dst[dstOffset + n++] = one(src, i, length);
                i += length;
            }
            return n;
        }

        private static char one(byte[] b, int i, int length) {
            int lead = b[i] & 0xff;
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
        }
    }

    // One to three bytes a character (a surrogate is encoded on its own).
    static class Utf8Encoder extends Encoder {
        public int maxBytesPerChar() {
            return 3;
        }

        public int encode(char[] src, int srcOffset, int srcLength, byte[] dst, int dstOffset,
                          int dstLength) {
            int n = 0;
            for (int i = 0; i < srcLength; i++) {
                char c = src[srcOffset + i];
                int length = c < 0x80 ? 1 : (c < 0x800 ? 2 : 3);
                if (dstLength - n < length) {
                    break;
                }
                int at = dstOffset + n;
                if (length == 1) {
                    dst[at] = (byte) c;
                } else if (length == 2) {
                    dst[at] = (byte) (0xC0 | (c >> 6));
                    dst[at + 1] = (byte) (0x80 | (c & 0x3F));
                } else {
                    dst[at] = (byte) (0xE0 | (c >> 12));
                    dst[at + 1] = (byte) (0x80 | ((c >> 6) & 0x3F));
                    dst[at + 2] = (byte) (0x80 | (c & 0x3F));
                }
                n += length;
            }
            return n;
        }
    }
}
