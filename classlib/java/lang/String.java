package java.lang;

import com.tolven.ostra.encoding.EUC_KR.Decoder;
import com.tolven.ostra.encoding.EUC_KR.Encoder;
import com.tolven.ostra.encoding.EncodingManager;
import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.Reader;
import java.io.UnsupportedEncodingException;
import java.io.Writer;

public final class String {
    // The virtual machine reads these three fields in this order.
    private char[] value;
    private int offset;
    private int count;

    public String() {
        value = new char[0];
    }

    public String(char[] data) {
        count = data.length;
        value = new char[count];
        System.arraycopy(data, 0, value, 0, count);
    }

    public String(char[] data, int start, int length) {
        if (start < 0 || length < 0 || start > data.length - length) {
            throw new StringIndexOutOfBoundsException();
        }
        value = new char[length];
        count = length;
        System.arraycopy(data, start, value, 0, length);
    }

    public String(String original) {
        value = original.value;
        offset = original.offset;
        count = original.count;
    }

    public String(StringBuffer buffer) {
        String s = buffer.toString();
        value = s.value;
        offset = s.offset;
        count = s.count;
    }

    public native int length();

    public native char charAt(int index);

    public native void getChars(int srcBegin, int srcEnd, char[] dst, int dstBegin);

    public native boolean equals(Object anObject);

    public native int compareTo(String anotherString);

    public native boolean startsWith(String prefix, int toffset);

    public native boolean startsWith(String prefix);

    public native boolean endsWith(String suffix);

    public native int hashCode();

    public native int indexOf(int ch, int fromIndex);

    public native int indexOf(int ch);

    public native int indexOf(String str, int fromIndex);

    public native int indexOf(String str);

    public int lastIndexOf(int ch) {
        return lastIndexOf(ch, count - 1);
    }

    public int lastIndexOf(int ch, int fromIndex) {
        if (fromIndex >= count) {
            fromIndex = count - 1;
        }
        for (int i = fromIndex; i >= 0; i--) {
            if (value[offset + i] == ch) {
                return i;
            }
        }
        return -1;
    }

    public native String substring(int beginIndex, int endIndex);

    public native String substring(int beginIndex);

    public native String concat(String str);

    public native String replace(char oldChar, char newChar);

    public native String trim();

    public native String toString();

    public native char[] toCharArray();

    public boolean regionMatches(boolean ignoreCase, int toffset, String other, int ooffset,
                                 int len) {
        if (toffset < 0 || ooffset < 0 || toffset > count - len || ooffset > other.count - len) {
            return false;
        }
        for (int i = 0; i < len; i++) {
            char a = value[offset + toffset + i];
            char b = other.value[other.offset + ooffset + i];
            if (a == b) {
                continue;
            }
            if (ignoreCase && Character.toUpperCase(a) == Character.toUpperCase(b)) {
                continue;
            }
            return false;
        }
        return true;
    }

    public boolean equalsIgnoreCase(String anotherString) {
        return anotherString != null && anotherString.count == count &&
               regionMatches(true, 0, anotherString, 0, count);
    }

    public String toLowerCase() {
        char[] chars = toCharArray();
        for (int i = 0; i < chars.length; i++) {
            chars[i] = Character.toLowerCase(chars[i]);
        }
        return new String(chars);
    }

    public String toUpperCase() {
        char[] chars = toCharArray();
        for (int i = 0; i < chars.length; i++) {
            chars[i] = Character.toUpperCase(chars[i]);
        }
        return new String(chars);
    }

    public static String valueOf(Object obj) {
        return obj == null ? "null" : obj.toString();
    }

    public static native String valueOf(char[] data);

    public static native String valueOf(char[] data, int offset, int count);

    public static String valueOf(boolean b) {
        return b ? "true" : "false";
    }

    public static String valueOf(char c) {
        char[] data = new char[1];
        data[0] = c;
        return new String(data);
    }

    public static String valueOf(int i) {
        return valueOf((long) i);
    }

    public static String valueOf(long l) {
        char[] digits = new char[20];
        int pos = digits.length;
        boolean negative = l < 0;
        // Work with the negative value so that Long.MIN_VALUE needs no special case.
        if (!negative) {
            l = -l;
        }
        do {
            digits[--pos] = (char) ('0' - (int) (l % 10));
            l /= 10;
        } while (l != 0);
        if (negative) {
            digits[--pos] = '-';
        }
        return new String(digits, pos, digits.length - pos);
    }

    public String(byte[] bytes) {
        this(bytes, 0, bytes.length);
    }

    public String(byte[] bytes, int offset, int length) {
        checkBounds(bytes, offset, length);
        if (defaultIsKsc5601()) {
            setChars(Decoder.toChars(bytes, offset, length));
            return;
        }
        setChars(decode(new InputStreamReader(new ByteArrayInputStream(bytes, offset, length)),
                        length));
    }

    public String(byte[] bytes, String enc) throws UnsupportedEncodingException {
        this(bytes, 0, bytes.length, enc);
    }

    public String(byte[] bytes, int offset, int length, String enc)
        throws UnsupportedEncodingException {
        checkBounds(bytes, offset, length);
        InputStreamReader reader =
            new InputStreamReader(new ByteArrayInputStream(bytes, offset, length), enc);
        if (KSC5601.equals(reader.getEncoding())) {
            setChars(Decoder.toChars(bytes, offset, length));
            return;
        }
        setChars(decode(reader, length));
    }

    private static final String KSC5601 = EncodingManager.EUC_KR;
    // 0 until the default encoding is looked up, then 1 for KS C 5601 and 2 for another.
    private static int defaultEncoding;

    // KS C 5601 text converts whole arrays at a time, without a reader or a writer.
    private static boolean defaultIsKsc5601() {
        if (defaultEncoding == 0) {
            defaultEncoding = KSC5601.equals(EncodingManager.getDefaultEncoding()) ? 1 : 2;
        }
        return defaultEncoding == 1;
    }

    private static void checkBounds(byte[] bytes, int offset, int length) {
        if (offset < 0 || length < 0 || offset > bytes.length - length) {
            throw new StringIndexOutOfBoundsException();
        }
    }

    private void setChars(char[] chars) {
        value = chars;
        offset = 0;
        count = chars.length;
    }

    // Every character a reader over length bytes gives: never more than length.
    private static char[] decode(Reader reader, int length) {
        char[] buf = new char[length];
        int n = 0;
        try {
            int got;
            while (n < length && (got = reader.read(buf, n, length - n)) > 0) {
                n += got;
            }
        } catch (IOException e) {
        }
        if (n == length) {
            return buf;
        }
        char[] chars = new char[n];
        System.arraycopy(buf, 0, chars, 0, n);
        return chars;
    }

    public byte[] getBytes() {
        if (defaultIsKsc5601()) {
            return Encoder.toBytes(value, offset, count);
        }
        ByteArrayOutputStream bytes = new ByteArrayOutputStream(count);
        return encode(bytes, new OutputStreamWriter(bytes));
    }

    public byte[] getBytes(String enc) throws UnsupportedEncodingException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream(count);
        return encode(bytes, new OutputStreamWriter(bytes, enc));
    }

    private byte[] encode(ByteArrayOutputStream bytes, Writer writer) {
        try {
            writer.write(value, offset, count);
        } catch (IOException e) {
        }
        return bytes.toByteArray();
    }

    public int compareToIgnoreCase(String str) {
        int n = Math.min(count, str.count);
        for (int i = 0; i < n; i++) {
            char c1 = value[offset + i];
            char c2 = str.value[str.offset + i];
            if (c1 != c2) {
                c1 = Character.toLowerCase(Character.toUpperCase(c1));
                c2 = Character.toLowerCase(Character.toUpperCase(c2));
                if (c1 != c2) {
                    return c1 - c2;
                }
            }
        }
        return count - str.count;
    }

    public boolean regionMatches(int toffset, String other, int ooffset, int len) {
        return regionMatches(false, toffset, other, ooffset, len);
    }

    public int lastIndexOf(String str) {
        return lastIndexOf(str, count);
    }

    public int lastIndexOf(String str, int fromIndex) {
        int rightIndex = count - str.count;
        if (fromIndex > rightIndex) {
            fromIndex = rightIndex;
        }
        for (int i = fromIndex; i >= 0; i--) {
            if (regionMatches(false, i, str, 0, str.count)) {
                return i;
            }
        }
        return -1;
    }

    public static String valueOf(float f) {
        return Float.toString(f);
    }

    public static String valueOf(double d) {
        return Double.toString(d);
    }

    public static String copyValueOf(char[] data, int offset, int count) {
        return valueOf(data, offset, count);
    }

    public static String copyValueOf(char[] data) {
        return valueOf(data);
    }
}
