package java.lang;

public final class StringBuffer {
    // The virtual machine reads these three fields in this order.
    private char[] value;
    private int count;
    private boolean shared;

    static {
        rvkSetNullString("null");
    }

    public StringBuffer() {
        this(16);
    }

    public StringBuffer(int length) {
        if (length < 0) {
            throw new NegativeArraySizeException();
        }
        value = new char[length];
    }

    public StringBuffer(String str) {
        this(str.length() + 16);
        append(str);
    }

    public native int length();

    public native int capacity();

    private native void copy();

    private native void expandCapacity(int minimumCapacity);

    public synchronized void ensureCapacity(int minimumCapacity) {
        if (minimumCapacity > value.length) {
            expandCapacity(minimumCapacity);
        }
    }

    public synchronized void setLength(int newLength) {
        if (newLength < 0) {
            throw new StringIndexOutOfBoundsException();
        }
        if (newLength > value.length) {
            expandCapacity(newLength);
        }
        if (shared) {
            copy();
        }
        for (int i = count; i < newLength; i++) {
            value[i] = '\0';
        }
        count = newLength;
    }

    public synchronized char charAt(int index) {
        if (index < 0 || index >= count) {
            throw new StringIndexOutOfBoundsException();
        }
        return value[index];
    }

    public native void getChars(int srcBegin, int srcEnd, char[] dst, int dstBegin);

    public synchronized void setCharAt(int index, char ch) {
        if (index < 0 || index >= count) {
            throw new StringIndexOutOfBoundsException();
        }
        if (shared) {
            copy();
        }
        value[index] = ch;
    }

    public StringBuffer append(Object obj) {
        return append(String.valueOf(obj));
    }

    public native StringBuffer append(String str);

    public native StringBuffer append(char[] str);

    public synchronized StringBuffer append(char c) {
        if (count + 1 > value.length) {
            expandCapacity(count + 1);
        } else if (shared) {
            copy();
        }
        value[count++] = c;
        return this;
    }

    public StringBuffer append(boolean b) {
        return append(String.valueOf(b));
    }

    public StringBuffer append(int i) {
        return append(String.valueOf(i));
    }

    public StringBuffer append(long l) {
        return append(String.valueOf(l));
    }

    public synchronized StringBuffer insert(int offset, String str) {
        if (offset < 0 || offset > count) {
            throw new StringIndexOutOfBoundsException();
        }
        if (str == null) {
            str = "null";
        }
        int len = str.length();
        int newCount = count + len;
        if (newCount > value.length) {
            expandCapacity(newCount);
        } else if (shared) {
            copy();
        }
        System.arraycopy(value, offset, value, offset + len, count - offset);
        str.getChars(0, len, value, offset);
        count = newCount;
        return this;
    }

    public synchronized StringBuffer reverse() {
        if (shared) {
            copy();
        }
        for (int i = 0, j = count - 1; i < j; i++, j--) {
            char c = value[i];
            value[i] = value[j];
            value[j] = c;
        }
        return this;
    }

    public native String toString();

    private static native void rvkSetNullString(String s);
}
