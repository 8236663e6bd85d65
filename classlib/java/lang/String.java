package java.lang;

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
            if (ignoreCase && toUpper(a) == toUpper(b)) {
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
            if (chars[i] >= 'A' && chars[i] <= 'Z') {
                chars[i] = (char) (chars[i] + ('a' - 'A'));
            }
        }
        return new String(chars);
    }

    public String toUpperCase() {
        char[] chars = toCharArray();
        for (int i = 0; i < chars.length; i++) {
            chars[i] = toUpper(chars[i]);
        }
        return new String(chars);
    }

    private static char toUpper(char c) {
        if (c >= 'a' && c <= 'z') {
            return (char) (c - ('a' - 'A'));
        }
        return c;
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
}
