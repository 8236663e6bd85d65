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

    public StringBuffer append(char[] str, int offset, int len) {
        return append(String.valueOf(str, offset, len));
    }

    public StringBuffer append(float f) {
        return append(Float.toString(f));
    }

    public StringBuffer append(double d) {
        return append(Double.toString(d));
    }

    public synchronized StringBuffer delete(int start, int end) {
        if (start < 0) {
            throw new StringIndexOutOfBoundsException();
        }
        if (end > count) {
            end = count;
        }
        if (start > end) {
            throw new StringIndexOutOfBoundsException();
        }
        int len = end - start;
        if (len > 0) {
            if (shared) {
                copy();
            }
            System.arraycopy(value, start + len, value, start, count - end);
            count -= len;
        }
        return this;
    }

    public synchronized StringBuffer deleteCharAt(int index) {
        if (index < 0 || index >= count) {
            throw new StringIndexOutOfBoundsException();
        }
        if (shared) {
            copy();
        }
        System.arraycopy(value, index + 1, value, index, count - index - 1);
        count--;
        return this;
    }

    public synchronized StringBuffer replace(int start, int end, String str) {
        if (start < 0 || start > count || start > end) {
            throw new StringIndexOutOfBoundsException();
        }
        if (end > count) {
            end = count;
        }
        int len = str.length();
        int newCount = count + len - (end - start);
        if (newCount > value.length) {
            expandCapacity(newCount);
        } else if (shared) {
            copy();
        }
        System.arraycopy(value, end, value, start + len, count - end);
        str.getChars(0, len, value, start);
        count = newCount;
        return this;
    }

    public String substring(int start) {
        return substring(start, count);
    }

    public synchronized String substring(int start, int end) {
        if (start < 0 || end > count || start > end) {
            throw new StringIndexOutOfBoundsException();
        }
        return new String(value, start, end - start);
    }

    public synchronized StringBuffer insert(int index, char[] str) {
        return insert(index, new String(str));
    }

    public StringBuffer insert(int offset, Object obj) {
        return insert(offset, String.valueOf(obj));
    }

    public StringBuffer insert(int offset, boolean b) {
        return insert(offset, String.valueOf(b));
    }

    public StringBuffer insert(int offset, char c) {
        return insert(offset, String.valueOf(c));
    }

    public StringBuffer insert(int offset, int i) {
        return insert(offset, String.valueOf(i));
    }

    public StringBuffer insert(int offset, long l) {
        return insert(offset, String.valueOf(l));
    }

    public StringBuffer insert(int offset, float f) {
        return insert(offset, Float.toString(f));
    }

    public StringBuffer insert(int offset, double d) {
        return insert(offset, Double.toString(d));
    }
}
