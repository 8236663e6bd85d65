package java.io;

import com.tolven.ostra.encoding.EncodingManager;

// Text output that never throws: errors set a flag that checkError reports. Characters are
// written in the default encoding, without allocating (a program that caught an
// OutOfMemoryError can still print).
public class PrintStream extends OutputStream {
    private OutputStream out;
    private boolean autoFlush;
    private boolean trouble = false;
    // The default encoding, looked up at the first character outside ASCII.
    private com.tolven.ostra.encoding.Encoder encoder;
    private char[] oneChar;
    private byte[] charBytes;

    public PrintStream(OutputStream out) {
        this(out, false);
    }

    public PrintStream(OutputStream out, boolean autoFlush) {
        if (out == null) {
            throw new NullPointerException("Null output stream");
        }
        this.out = out;
        this.autoFlush = autoFlush;
    }

    private void ensureOpen() throws IOException {
        if (out == null) {
            throw new IOException("Stream closed");
        }
    }

    public void flush() {
        synchronized (this) {
            try {
                ensureOpen();
                out.flush();
            } catch (IOException x) {
                trouble = true;
            }
        }
    }

    public void close() {
        synchronized (this) {
            if (out == null) {
                return;
            }
            try {
                out.close();
            } catch (IOException x) {
                trouble = true;
            }
            out = null;
        }
    }

    public boolean checkError() {
        if (out != null) {
            flush();
        }
        return trouble;
    }

    protected void setError() {
        trouble = true;
    }

    public void write(int b) {
        try {
            synchronized (this) {
                ensureOpen();
                out.write(b);
                if (b == '\n' && autoFlush) {
                    out.flush();
                }
            }
        } catch (IOException x) {
            trouble = true;
        }
    }

    public void write(byte[] buf, int off, int len) {
        try {
            synchronized (this) {
                ensureOpen();
                out.write(buf, off, len);
                if (autoFlush) {
                    out.flush();
                }
            }
        } catch (IOException x) {
            trouble = true;
        }
    }

    private void write(String s) {
        try {
            synchronized (this) {
                ensureOpen();
                int length = s.length();
                for (int i = 0; i < length; i++) {
                    writeChar(s.charAt(i));
                }
                if (autoFlush && s.indexOf('\n') >= 0) {
                    out.flush();
                }
            }
        } catch (IOException x) {
            trouble = true;
        }
    }

    private void writeChar(char c) throws IOException {
        if (c < 0x80) {
            out.write(c);
            return;
        }
        if (encoder == null) {
            oneChar = new char[1];
            charBytes = new byte[3];
            encoder = OutputStreamWriter.encoderOf(EncodingManager.getDefaultEncoding());
        }
        oneChar[0] = c;
        int n = encoder.encode(oneChar, 0, 1, charBytes, 0, charBytes.length);
        out.write(charBytes, 0, n);
    }

    private void newLine() {
        write("\n");
    }

    public void print(boolean b) {
        write(b ? "true" : "false");
    }

    public void print(char c) {
        try {
            synchronized (this) {
                ensureOpen();
                writeChar(c);
            }
        } catch (IOException x) {
            trouble = true;
        }
    }

    public void print(int i) {
        write(String.valueOf(i));
    }

    public void print(long l) {
        write(String.valueOf(l));
    }

    public void print(float f) {
        write(String.valueOf(f));
    }

    public void print(double d) {
        write(String.valueOf(d));
    }

    public void print(char[] s) {
        try {
            synchronized (this) {
                ensureOpen();
                for (int i = 0; i < s.length; i++) {
                    writeChar(s[i]);
                }
            }
        } catch (IOException x) {
            trouble = true;
        }
    }

    public void print(String s) {
        write(s == null ? "null" : s);
    }

    public void print(Object obj) {
        write(String.valueOf(obj));
    }

    public void println() {
        newLine();
    }

    public void println(boolean x) {
        synchronized (this) {
            print(x);
            newLine();
        }
    }

    public void println(char x) {
        synchronized (this) {
            print(x);
            newLine();
        }
    }

    public void println(int x) {
        synchronized (this) {
            print(x);
            newLine();
        }
    }

    public void println(long x) {
        synchronized (this) {
            print(x);
            newLine();
        }
    }

    public void println(float x) {
        synchronized (this) {
            print(x);
            newLine();
        }
    }

    public void println(double x) {
        synchronized (this) {
            print(x);
            newLine();
        }
    }

    public void println(char[] x) {
        synchronized (this) {
            print(x);
            newLine();
        }
    }

    public void println(String x) {
        synchronized (this) {
            print(x);
            newLine();
        }
    }

    public void println(Object x) {
        synchronized (this) {
            print(x);
            newLine();
        }
    }
}
