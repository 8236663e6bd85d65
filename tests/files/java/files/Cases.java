package files;

import java.io.IOException;
import org.kwis.msp.db.DataBase;
import org.kwis.msp.io.File;
import org.kwis.msp.io.FileSystem;
import org.kwis.msp.lcdui.Jlet;

// The file cases of a Jlet; its second argument names the scenario. Each prints lines that
// the test compares.
public class Cases extends Jlet {
    protected void startApp(String[] args) {
        String scenario = args.length > 1 ? args[1] : "";
        try {
            if (scenario.equals("rights")) {
                rights();
            } else if (scenario.equals("paths")) {
                paths();
            } else if (scenario.equals("names")) {
                names();
            } else if (scenario.equals("slots")) {
                slots();
            } else if (scenario.equals("keep")) {
                keep();
            } else if (scenario.equals("swap")) {
                swap();
            }
        } catch (Exception e) {
            System.out.println("unexpected " + e);
        }
        notifyDestroyed();
    }

    protected void destroyApp(boolean unconditional) {
    }

    interface Step {
        void run() throws IOException;
    }

    // 'o' done, 'S' SecurityException, 'I' IOException.
    static char outcome(Step step) {
        try {
            step.run();
            return 'o';
        } catch (SecurityException e) {
            return 'S';
        } catch (IOException e) {
            return 'I';
        }
    }

    static void open(String name, int mode, int area) throws IOException {
        new File(name, mode, area).close();
    }

    // Opening for each mode, a status, a listing and a directory made and removed, in the
    // areas 1 to 4.
    static void rights() {
        StringBuffer line = new StringBuffer("rights");
        for (int area = 1; area <= 4; area++) {
            final int a = area;
            line.append(' ').append(area).append(':');
            line.append(outcome(new Step() {
                public void run() throws IOException {
                    open("x", File.READ_ONLY, a);
                }
            }));
            line.append(outcome(new Step() {
                public void run() throws IOException {
                    open("x", File.WRITE, a);
                }
            }));
            line.append(outcome(new Step() {
                public void run() throws IOException {
                    open("x", File.READ_WRITE, a);
                }
            }));
            line.append(outcome(new Step() {
                public void run() throws IOException {
                    if (!FileSystem.exists("x", a)) {
                        throw new IOException();
                    }
                }
            }));
            line.append(outcome(new Step() {
                public void run() throws IOException {
                    FileSystem.list("", a);
                }
            }));
            line.append(outcome(new Step() {
                public void run() throws IOException {
                    FileSystem.makeDirectory("d", a);
                    FileSystem.removeDirectory("d", a);
                }
            }));
        }
        System.out.println(line.toString());
    }

    static String text(String name) throws IOException {
        File f = new File(name, File.READ_ONLY);
        byte[] b = new byte[64];
        int n = f.read(b);
        f.close();
        return n < 0 ? "" : new String(b, 0, n);
    }

    static void write(String name, int mode, String content) throws IOException {
        File f = new File(name, mode);
        f.write(content.getBytes());
        f.close();
    }

    static void say(String what, Step step) {
        char c = outcome(step);
        System.out.println(what + ": " + (c == 'o' ? "done" : c == 'S' ? "SecurityException"
                                                                          : "IOException"));
    }

    static String repeat(char c, int n) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < n; i++) {
            b.append(c);
        }
        return b.toString();
    }

    // Run with the root "/W/pri/".
    static void paths() throws IOException {
        final String name31 = repeat('n', 31);
        say("31 bytes", new Step() {
            public void run() throws IOException {
                write(name31, File.WRITE_TRUNC, "31");
            }
        });
        say("32 bytes", new Step() {
            public void run() throws IOException {
                write(repeat('n', 32), File.WRITE_TRUNC, "32");
            }
        });
        write("//a", File.WRITE_TRUNC, "one");
        System.out.println("//a read as a: " + text("a"));
        System.out.println("40 slashes and a: " + text(repeat('/', 40) + "a"));
        final String[] escapes = {"../x", "a/../../x", "link/secret", "outside"};
        for (int i = 0; i < escapes.length; i++) {
            final String n = escapes[i];
            say(n + " read", new Step() {
                public void run() throws IOException {
                    text(n);
                }
            });
            say(n + " written", new Step() {
                public void run() throws IOException {
                    write(n, File.WRITE_TRUNC, "planted");
                }
            });
            System.out.println(n + " exists " + FileSystem.exists(n));
        }
        say("link/new written", new Step() {
            public void run() throws IOException {
                write("link/new", File.WRITE_TRUNC, "planted");
            }
        });

        // Modes: WRITE_TRUNC cuts, WRITE appends, READ_WRITE reads and writes in place.
        write("m", File.WRITE_TRUNC, "abcdef");
        write("m", File.WRITE_TRUNC, "xy");
        System.out.println("truncated: " + text("m"));
        write("m", File.WRITE, "zz");
        System.out.println("appended: " + text("m"));
        File rw = new File("m", File.READ_WRITE);
        rw.seek(1);
        rw.write("Q".getBytes());
        rw.seek(0);
        byte[] b = new byte[8];
        System.out.println("read back " + rw.read(b) + " " + new String(b, 0, 4));
        System.out.println("at the end " + rw.read(b));
        System.out.println("size " + rw.sizeOf());
        final File f = rw;
        say("seek -1", new Step() {
            public void run() throws IOException {
                f.seek(-1);
            }
        });
        try {
            rw.read(null, 0, 1);
        } catch (NullPointerException e) {
            System.out.println("read into null: " + e.getClass().getName());
        }
        try {
            rw.write(new byte[2], 1, 2);
        } catch (IndexOutOfBoundsException e) {
            System.out.println("write past the array: " + e.getClass().getName());
        }
        rw.close();
        // A name ends at its first NUL.
        write("nul\u0000tail", File.WRITE_TRUNC, "cut");
        System.out.println("nul reads " + text("nul"));
        say("mode 5", new Step() {
            public void run() throws IOException {
                open("m", 5, FileSystem.PRIVATE_ACCESS);
            }
        });
        say("missing read", new Step() {
            public void run() throws IOException {
                text("missing");
            }
        });
        say("read after close", new Step() {
            public void run() throws IOException {
                f.read(new byte[1]);
            }
        });
        FileSystem.makeDirectory("empty");
        System.out.println("empty lists " + FileSystem.list("empty").length);
        System.out.println("empty is a directory " + FileSystem.isDirectory("empty")
                + ", a file " + FileSystem.isFile("empty") + ", created "
                + FileSystem.getCreationTime("empty"));
        System.out.println("m is a file " + FileSystem.isFile("m") + ", created after 2000 "
                + (FileSystem.getCreationTime("m") > 946684800));
        FileSystem.rename("m", "m2");
        System.out.println("renamed " + FileSystem.exists("m") + " " + FileSystem.exists("m2"));
        say("rename onto a file", new Step() {
            public void run() throws IOException {
                FileSystem.rename("m2", "a");
            }
        });
        say("remove a missing file", new Step() {
            public void run() throws IOException {
                FileSystem.remove("missing");
            }
        });
    }

    static String hex(byte[] b) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            s.append(Integer.toHexString((b[i] & 0xFF) | 0x100).substring(1));
        }
        return s.toString();
    }

    // Korean names, a Hanja name, and a directory of many names.
    static void names() throws IOException {
        String korean = "\uD55C\uAE00.txt"; // 한글.txt
        write(korean, File.WRITE_TRUNC, "hangul");
        String[] all = FileSystem.list("");
        for (int i = 0; i < all.length; i++) {
            if (all[i].equals(korean)) {
                System.out.println("listed " + hex(all[i].getBytes()) + " reads " + text(all[i]));
            }
        }
        say("Hanja name", new Step() {
            public void run() throws IOException {
                write("\u6F22.txt", File.WRITE_TRUNC, "hanja"); // 漢.txt
            }
        });
        say("Latin-1 name", new Step() {
            public void run() throws IOException {
                write("caf\u00E9", File.WRITE_TRUNC, "latin");
            }
        });
        String[] big = FileSystem.list("big");
        int bytes = 0;
        boolean ordered = true;
        for (int i = 0; i < big.length; i++) {
            bytes += big[i].length() + 1;
            if (i > 0 && big[i - 1].compareTo(big[i]) >= 0) {
                ordered = false;
            }
        }
        System.out.println("big lists " + big.length + " names, " + bytes + " bytes, in order "
                + ordered);
    }

    // A file and a database that outlive the program.
    static void keep() throws Exception {
        write("kept.txt", File.WRITE_TRUNC, "kept");
        DataBase db = DataBase.openDataBase("notes", 8, true);
        db.insertRecord("first".getBytes());
        db.insertRecord("second".getBytes());
        db.closeDataBase();
        db = DataBase.openDataBase("notes", 8, false);
        System.out.println("kept " + text("kept.txt") + " and " + db.getNumberOfRecords()
                + " records: " + new String(db.selectRecord(1), 0, 6));
        db.closeDataBase();
    }

    // The same file read over and over while the test swaps its directory for a link to an
    // outside one: what each read found.
    static void swap() {
        int inside = 0, outside = 0, refused = 0;
        for (int i = 0; i < 10000; i++) {
            try {
                if (text("d/secret").equals("inside")) {
                    inside++;
                } else {
                    outside++;
                }
            } catch (IOException e) {
                refused++;
            }
        }
        System.out.println("swap: inside " + (inside > 0) + ", outside " + outside + ", refused "
                + (refused > 0));
    }

    // Ten descriptors: the eleventh open is refused until one is closed.
    static void slots() throws IOException {
        File[] files = new File[10];
        for (int i = 0; i < 10; i++) {
            files[i] = new File("f" + i, File.WRITE_TRUNC);
        }
        say("eleventh open", new Step() {
            public void run() throws IOException {
                open("f10", File.WRITE_TRUNC, FileSystem.PRIVATE_ACCESS);
            }
        });
        files[3].close();
        say("after a close", new Step() {
            public void run() throws IOException {
                open("f10", File.WRITE_TRUNC, FileSystem.PRIVATE_ACCESS);
            }
        });
        for (int i = 0; i < 10; i++) {
            files[i].close();
        }
    }
}
