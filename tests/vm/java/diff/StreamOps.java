package diff;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.io.InputStreamReader;
import java.io.OutputStreamWriter;
import java.io.PrintStream;
import java.io.Reader;
import java.io.UTFDataFormatException;
import java.io.Writer;

// The streams, readers and writers of java.io over byte arrays.
public class StreamOps {
    static String hex(byte[] b) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            s.append(Integer.toHexString(b[i] & 0xff)).append(' ');
        }
        return s.toString();
    }

    public static void main(String[] args) throws IOException {
        ByteArrayOutputStream bytes = new ByteArrayOutputStream(4);
        DataOutputStream out = new DataOutputStream(bytes);
        out.writeBoolean(true);
        out.writeByte(-2);
        out.writeShort(0x1234);
        out.writeChar('\u00e9');
        out.writeInt(-123456789);
        out.writeLong(0x0123456789abcdefL);
        out.writeFloat(1.5f);
        out.writeDouble(-0.25);
        out.writeUTF("h\u00e9llo \u4e16\u0000");
        out.writeBytes("AB");
        out.writeChars("CD");
        out.write(new byte[] {9, 8, 7}, 1, 2);
        out.flush();
        System.out.println("written " + out.size() + " " + bytes.size());
        byte[] data = bytes.toByteArray();
        System.out.println(hex(data));
        DataInputStream in = new DataInputStream(new ByteArrayInputStream(data));
        System.out.println(in.readBoolean() + " " + in.readByte() + " " + in.readShort() + " "
                           + (int) in.readChar() + " " + in.readInt() + " "
                           + Long.toHexString(in.readLong()) + " "
                           + Float.floatToIntBits(in.readFloat()) + " "
                           + Long.toHexString(Double.doubleToLongBits(in.readDouble())));
        String utf = in.readUTF();
        System.out.println("utf " + utf.length() + " " + (int) utf.charAt(1) + " "
                           + (int) utf.charAt(6) + " " + (int) utf.charAt(7));
        byte[] rest = new byte[6];
        in.readFully(rest);
        System.out.println("rest " + hex(rest) + " available " + in.available());
        try {
            in.readInt();
        } catch (EOFException e) {
            System.out.println("EOF");
        }
        byte[] bad = {0, 2, (byte) 0xC3, 0x28};
        try {
            new DataInputStream(new ByteArrayInputStream(bad)).readUTF();
        } catch (UTFDataFormatException e) {
            System.out.println("bad utf");
        }
        ByteArrayInputStream bin = new ByteArrayInputStream(data, 2, 10);
        System.out.println("skip " + bin.skip(3) + " read " + bin.read() + " avail "
                           + bin.available() + " mark " + bin.markSupported());
        bin.mark(0);
        byte[] part = new byte[4];
        System.out.println("part " + bin.read(part, 1, 3) + " " + hex(part));
        bin.reset();
        System.out.println("reset " + bin.read() + " " + bin.read(part, 0, 0) + " "
                           + bin.read(new byte[100], 0, 100) + " " + bin.read(part, 0, 4) + " "
                           + bin.read());
        try {
            bin.read(part, 3, 2);
        } catch (IndexOutOfBoundsException e) {
            System.out.println("bad range");
        }
        DataInputStream lines = new DataInputStream(
            new ByteArrayInputStream("one\ntwo\r\nthree\rfour".getBytes("ISO-8859-1")));
        String line;
        while ((line = lines.readLine()) != null) {
            System.out.println("line [" + line + "]");
        }
        ByteArrayOutputStream encoded = new ByteArrayOutputStream();
        Writer w = new OutputStreamWriter(encoded, "UTF-8");
        w.write("a\u00e9\u4e16");
        w.write('z');
        w.write("xyz", 1, 1);
        w.flush();
        System.out.println("utf-8 " + hex(encoded.toByteArray()));
        Reader r = new InputStreamReader(new ByteArrayInputStream(encoded.toByteArray()), "UTF8");
        char[] chars = new char[10];
        int n = r.read(chars, 0, 10);
        StringBuffer decoded = new StringBuffer();
        for (int i = 0; i < n; i++) {
            decoded.append((int) chars[i]).append(' ');
        }
        System.out.println("decoded " + n + " " + decoded + " ready " + r.ready() + " end "
                           + r.read());
        ByteArrayOutputStream latin = new ByteArrayOutputStream();
        Writer lw = new OutputStreamWriter(latin, "ISO8859_1");
        lw.write("caf\u00e9");
        lw.close();
        System.out.println("latin " + hex(latin.toByteArray()) + " "
                           + latin.toString("ISO-8859-1").length());
        try {
            new InputStreamReader(new ByteArrayInputStream(data), "X-UNKNOWN");
        } catch (java.io.UnsupportedEncodingException e) {
            System.out.println("unknown encoding");
        }
        ByteArrayOutputStream printed = new ByteArrayOutputStream();
        PrintStream ps = new PrintStream(printed);
        ps.print(1);
        ps.print('c');
        ps.print(true);
        ps.print(-5L);
        ps.print((Object) null);
        ps.println("end");
        ps.println();
        char[] cs = {'x', 'y'};
        ps.println(cs);
        System.out.println("print " + hex(printed.toByteArray()) + " " + ps.checkError());
        InputStream counting = new InputStream() {
            int left = 5;

            public int read() {
                return left-- > 0 ? 'a' + left : -1;
            }
        };
        byte[] some = new byte[8];
        System.out.println("base read " + counting.read(some, 0, 8) + " " + hex(some) + " skip "
                           + counting.skip(3) + " " + counting.read());
        bytes.reset();
        bytes.write(65);
        System.out.println("reset " + bytes.size() + " " + bytes.toString());
    }
}
