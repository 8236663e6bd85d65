package org.kwis.msp.io;

import com.tolven.ostra.encoding.EUC_KR.Encoder;
import java.io.IOException;
import java.util.Vector;

// The handset's files as a program sees them: names below one of three access areas, its
// private directory, its shared directory and the system directory. Names are KS C 5601 on
// the handset; a character without a KS C 5601 form makes the name one that no area accepts.
public class FileSystem {
    public static final int PRIVATE_ACCESS = 1;
    public static final int SHARED_ACCESS = 2;
    public static final int SYSTEM_ACCESS = 3;

    private static final Object listLock = new Object();

    private FileSystem() {
    }

    public static boolean exists(String name) throws IOException {
        return exists(name, PRIVATE_ACCESS);
    }

    public static boolean exists(String name, int accessMode) throws IOException {
        return exists0(nameBytes(name), accessMode);
    }

    public static boolean isDirectory(String name) throws IOException {
        return isDirectory(name, PRIVATE_ACCESS);
    }

    public static boolean isDirectory(String name, int accessMode) throws IOException {
        return isDirectory0(nameBytes(name), accessMode);
    }

    public static boolean isFile(String name) throws IOException {
        return isFile(name, PRIVATE_ACCESS);
    }

    public static boolean isFile(String name, int accessMode) throws IOException {
        return isFile0(nameBytes(name), accessMode);
    }

    public static void makeDirectory(String name) throws IOException {
        makeDirectory(name, PRIVATE_ACCESS);
    }

    public static void makeDirectory(String name, int accessMode) throws IOException {
        makeDirectory(nameBytes(name), accessMode);
    }

    public static void removeDirectory(String name) throws IOException {
        removeDirectory(name, PRIVATE_ACCESS);
    }

    public static void removeDirectory(String name, int accessMode) throws IOException {
        removeDirectory(nameBytes(name), accessMode);
    }

    public static void remove(String name) throws IOException {
        remove(name, PRIVATE_ACCESS);
    }

    public static void remove(String name, int accessMode) throws IOException {
        remove0(nameBytes(name), accessMode);
    }

    public static void rename(String oldName, String newName) throws IOException {
        rename(oldName, newName, PRIVATE_ACCESS);
    }

    public static void rename(String oldName, String newName, int accessMode) throws IOException {
        rename0(nameBytes(oldName), nameBytes(newName), accessMode);
    }

    // Seconds since 1970; -1 for a directory.
    public static int getCreationTime(String name) throws IOException {
        return getCreationTime(name, PRIVATE_ACCESS);
    }

    public static int getCreationTime(String name, int accessMode) throws IOException {
        return getCreationTime0(nameBytes(name), accessMode);
    }

    // The names of a directory ("" for the area's root), without "." and "..".
    public static String[] list(String dirName) throws IOException {
        return list(dirName, PRIVATE_ACCESS);
    }

    public static String[] list(String dirName, int accessMode) throws IOException {
        byte[] name = nameBytes(dirName);
        Vector names = new Vector();
        // One listing per program: its threads take turns.
        synchronized (listLock) {
            listInit0(name, accessMode);
            for (String next = listGetNext0(); next != null; next = listGetNext0()) {
                names.addElement(next);
            }
        }
        String[] out = new String[names.size()];
        names.copyInto(out);
        return out;
    }

    public static int available() {
        return available0();
    }

    public static native int totalSpace();

    public static int getMaxFileNameLength() {
        return getMaxFilename0();
    }

    public static int getMaxSysFileNameLength() {
        return getMaxSysFilename0();
    }

    // The NUL-terminated KS C 5601 bytes of a name. A character that has no KS C 5601 form
    // becomes a pair that converts to no character, so the natives refuse the name.
    static byte[] nameBytes(String name) {
        int n = name.length();
        byte[] out = new byte[2 * n + 1];
        int used = 0;
        for (int i = 0; i < n; i++) {
            char c = name.charAt(i);
            if (c < 0x80) {
                out[used++] = (byte) c;
                continue;
            }
            int code = Encoder.Toksc5601(c);
            if (code < 0x100) {
                code = 0xFFFF;
            }
            out[used++] = (byte) (code >> 8);
            out[used++] = (byte) code;
        }
        return out;
    }

    private static native boolean exists0(byte[] name, int accessMode);

    private static native boolean isDirectory0(byte[] name, int accessMode);

    private static native boolean isFile0(byte[] name, int accessMode);

    private static native void makeDirectory(byte[] name, int accessMode);

    private static native void removeDirectory(byte[] name, int accessMode);

    private static native void remove0(byte[] name, int accessMode);

    private static native void rename0(byte[] oldName, byte[] newName, int accessMode);

    private static native int getCreationTime0(byte[] name, int accessMode);

    private static native void listInit0(byte[] name, int accessMode);

    private static native String listGetNext0();

    private static native int available0();

    private static native int getMaxFilename0();

    private static native int getMaxSysFilename0();

    private static native byte[] toKSC5601(String name);
}
