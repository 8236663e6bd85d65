package java.io;

// Text goes out one byte per char (its low 8 bits), as the handset's byte text.
public class PrintStream extends OutputStream {
    private OutputStream out;
    private boolean trouble;

    public PrintStream(OutputStream out) {
        if (out == null) {
            throw new NullPointerException();
        }
        this.out = out;
    }

    public void flush() {
        try {
            out.flush();
        } catch (IOException e) {
            trouble = true;
        }
    }

    public void close() {
        try {
            out.close();
        } catch (IOException e) {
            trouble = true;
        }
    }

    public boolean checkError() {
        flush();
        return trouble;
    }

    protected void setError() {
        trouble = true;
    }

    public void write(int b) {
        try {
            out.write(b);
        } catch (IOException e) {
            trouble = true;
        }
    }

    public void write(byte[] buf, int off, int len) {
        try {
            out.write(buf, off, len);
        } catch (IOException e) {
            trouble = true;
        }
    }

    private void writeChars(String s) {
        int n = s.length();
        for (int i = 0; i < n; i++) {
            write(s.charAt(i) & 0xFF);
        }
    }

    public void print(boolean b) {
        writeChars(b ? "true" : "false");
    }

    public void print(char c) {
        write(c & 0xFF);
    }

    public void print(int i) {
        writeChars(String.valueOf(i));
    }

    public void print(long l) {
        writeChars(String.valueOf(l));
    }

    public void print(char[] s) {
        for (int i = 0; i < s.length; i++) {
            write(s[i] & 0xFF);
        }
    }

    public void print(String s) {
        writeChars(s == null ? "null" : s);
    }

    public void print(Object obj) {
        writeChars(String.valueOf(obj));
    }

    public void println() {
        write('\n');
    }

    public void println(boolean x) {
        print(x);
        println();
    }

    public void println(char x) {
        print(x);
        println();
    }

    public void println(int x) {
        print(x);
        println();
    }

    public void println(long x) {
        print(x);
        println();
    }

    public void println(char[] x) {
        print(x);
        println();
    }

    public void println(String x) {
        print(x);
        println();
    }

    public void println(Object x) {
        print(x);
        println();
    }
}
