package files;

import org.kwis.msp.db.DataBase;
import org.kwis.msp.db.DataBaseException;
import org.kwis.msp.db.DataComparatorInteger;
import org.kwis.msp.db.DataComparatorString;
import org.kwis.msp.db.DataFilter;
import org.kwis.msp.db.DataFilterInteger;

// The Java database cases; the first argument names the scenario.
public class JavaDb {
    // The test's hook of the handset file layer: the n-th write from now fails.
    static native void failNthWrite(int n);

    public static void main(String[] args) throws Exception {
        String scenario = args.length > 0 ? args[0] : "";
        if (scenario.equals("create")) {
            DataBase.openDataBase("j", 10, true).closeDataBase();
        } else if (scenario.equals("records")) {
            records();
        } else if (scenario.equals("corrupt")) {
            for (int i = 1; i < args.length; i++) {
                try {
                    DataBase.openDataBase(args[i], 10, false).closeDataBase();
                    System.out.println(args[i] + " opened");
                } catch (DataBaseException e) {
                    System.out.println(args[i] + ": " + e.getMessage());
                }
            }
        } else if (scenario.equals("sort")) {
            sort();
        } else if (scenario.equals("misc")) {
            misc();
        } else if (scenario.equals("failures")) {
            failures();
        }
    }

    static String text(byte[] b) {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            s.append(b[i] == 0 ? '.' : (char) b[i]);
        }
        return s.toString();
    }

    static void records() throws Exception {
        DataBase db = DataBase.openDataBase("r", 10, true);
        int a = db.insertRecord("0123456789".getBytes());
        int b = db.insertRecord("bb".getBytes());
        db.deleteRecord(0);
        int c = db.insertRecord("cc".getBytes());
        System.out.println("insert " + a + ", insert " + b + ", delete 0, insert " + c);
        System.out.println("reused slot reads " + text(db.selectRecord(0)));
        db.updateRecord(0, "Z".getBytes());
        System.out.println("updated reads " + text(db.selectRecord(0)));
        int d = db.insertRecord("dd".getBytes());
        db.deleteRecord(0);
        db.deleteRecord(d);
        System.out.println("deleted 0 then " + d + "; reused " + db.insertRecord("ee".getBytes()));
        try {
            db.deleteRecord(1);
            db.deleteRecord(1);
        } catch (DataBaseException e) {
            System.out.println("second delete of 1: " + e.getClass().getName() + " "
                    + e.getMessage());
        }
        int records = db.getNumberOfRecords();
        long modified = db.getLastModified();
        db.closeDataBase();
        DataBase again = DataBase.openDataBase("r", 99, true);
        System.out.println("reopened: size " + again.getRecordSize() + ", records "
                + again.getNumberOfRecords() + " (were " + records + "), modified kept "
                + (again.getLastModified() == modified));
        System.out.println("free ids come back: " + again.insertRecord("ff".getBytes()) + " "
                + again.insertRecord("gg".getBytes()) + " " + again.insertRecord("hh".getBytes()));
        again.deleteRecord(3);
        again.deleteRecord(1);
        again.closeDataBase();
    }

    // Every write of a delete and an insert failing in turn: the files, read again as they are
    // (no close writes the header afresh), hold the database as it was.
    static void failures() throws Exception {
        DataBase db = DataBase.openDataBase("f", 4, true);
        db.insertRecord("aaaa".getBytes());
        db.insertRecord("bbbb".getBytes());
        db.insertRecord("cccc".getBytes());
        for (int round = 0; round < 4; round++) {
            int n = round % 2 + 1;
            failNthWrite(n);
            try {
                if (round < 2) {
                    db.deleteRecord(1);
                } else {
                    db.insertRecord("dddd".getBytes());
                }
                System.out.println("done with write " + n + " failing");
            } catch (DataBaseException e) {
                System.out.println((round < 2 ? "delete" : "insert") + ", write " + n + " failed: "
                        + e.getMessage());
            }
            failNthWrite(0);
            try {
                DataBase view = DataBase.openDataBase("f", 4, false);
                System.out.println("read again: " + ids(view.sortRecord(null, null)) + " "
                        + text(view.selectRecord(1)) + ", records " + view.getNumberOfRecords());
            } catch (DataBaseException e) {
                System.out.println("read again: " + e.getMessage());
            }
        }
        db.closeDataBase();
    }

    static void misc() throws Exception {
        DataBase db = DataBase.openDataBase("m", 10, true);
        db.insertRecord("one".getBytes());
        try {
            db.insertRecord(new byte[11]);
        } catch (DataBaseException e) {
            System.out.println("11 bytes: " + e.getMessage());
        }
        try {
            db.insertRecord(new byte[4], 2, 3);
        } catch (IllegalArgumentException e) {
            System.out.println("past the data: " + e.getMessage());
        }
        try {
            db.selectRecord(0, new byte[12], 3);
        } catch (IllegalArgumentException e) {
            System.out.println("short buffer: " + e.getMessage());
        }
        try {
            db.selectRecord(7);
        } catch (DataBaseException e) {
            System.out.println("id 7: " + e.getMessage());
        }
        try {
            db.updateRecord(0, new byte[11]);
        } catch (DataBaseException e) {
            System.out.println("update with 11 bytes: " + e.getMessage());
        }
        System.out.println("size of both files " + db.getDataBaseSize());
        db.closeDataBase();
        try {
            DataBase.openDataBase("none", 10, false);
        } catch (DataBaseException e) {
            System.out.println(e.getMessage());
        }
        DataBase.deleteDataBase("m");
        try {
            DataBase.deleteDataBase("m");
        } catch (DataBaseException e) {
            System.out.println("deleted twice: " + e.getMessage());
        }
        try {
            DataBase.openDataBase("z", 0, true);
        } catch (IllegalArgumentException e) {
            System.out.println("size 0: " + e.getMessage());
        }
        DataBase.openDataBase("p1", 4, true).closeDataBase();
        DataBase.openDataBase("p2", 4, true).closeDataBase();
        String[] names = DataBase.listDataBases();
        System.out.println("databases " + names.length + " " + names[0] + " " + names[1]
                + ", p2 in area " + DataBase.getAccessMode("p2") + ", none in "
                + DataBase.getAccessMode("none"));
    }

    static byte[] record(int key, String name) {
        byte[] b = new byte[12];
        b[0] = (byte) (key >> 24);
        b[1] = (byte) (key >> 16);
        b[2] = (byte) (key >> 8);
        b[3] = (byte) key;
        byte[] n = name.getBytes();
        System.arraycopy(n, 0, b, 4, n.length);
        return b;
    }

    static String ids(int[] ids) {
        if (ids == null) {
            return "null";
        }
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < ids.length; i++) {
            s.append(i == 0 ? "" : ",").append(ids[i]);
        }
        return s.toString();
    }

    static void sort() throws Exception {
        DataBase db = DataBase.openDataBase("s", 12, true);
        System.out.println("empty: " + ids(db.sortRecord(null, null)));
        db.insertRecord(record(30, "pear"));
        db.insertRecord(record(-5, "apple"));
        db.insertRecord(record(30, "fig"));
        db.insertRecord(record(7, "banana"));
        db.deleteRecord(2);
        db.insertRecord(record(12, "apricot"));
        System.out.println("all: " + ids(db.sortRecord(null, null)));
        System.out.println("by key: " + ids(db.sortRecord(null, new DataComparatorInteger())));
        System.out.println("by name: " + ids(db.sortRecord(null, new DataComparatorString(4))));
        DataFilter thirty = new DataFilterInteger(30);
        System.out.println("key 30: " + ids(db.sortRecord(thirty, null)));
        DataComparatorString byName = new DataComparatorString(4);
        int[] first = db.sortRecord(thirty, byName);
        System.out.println("same question, same answer " + (db.sortRecord(thirty, byName) == first));
        db.insertRecord(record(30, "kiwi"));
        System.out.println("after an insert: " + ids(db.sortRecord(thirty, byName)));
        db.closeDataBase();
    }
}
