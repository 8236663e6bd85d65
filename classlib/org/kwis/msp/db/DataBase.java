package org.kwis.msp.db;

import java.io.IOException;
import java.util.Vector;
import org.kwis.msp.io.File;
import org.kwis.msp.io.FileSystem;

// A database of fixed-size records in two files of an access area: the index file (the name
// and ".idx": a 45-byte big-endian header, then the free record ids in the order they were
// freed) and the data file (the name and ".db": record id i at i x record size). Ids are
// slot numbers from 0; a freed id is reused, the last freed first.
public class DataBase {
    private static final int DB_IDX_HEADER = 0;
    private static final int DB_IDX_HEADER_SIG_SIZE = 5;
    private static final int DB_IDX_RECORD_SIZE = 5;
    private static final int DB_IDX_NEXT_RECORD_ID = 9;
    private static final int DB_IDX_NUM_FREE_RECORDS = 13;
    private static final int DB_IDX_NUM_RECORDS = 17;
    private static final int DB_IDX_LAST_MODIFIED = 21;
    private static final int DB_IDX_HEADER_SIZE = 45;

    private static final byte[] MAGIC = {'v', 'k', 'p', 'd', 'b'};

    private String dbName;
    private File dbDataFile;
    private File dbIndexFile;
    private int dbRecordSize;
    private int dbNextRecordId;
    private int dbNumFreeRecords;
    private int dbNumRecords;
    private long dbLastModified;
    private int[] dbFreeRecordIdArray;
    private int[] sortedRecord;
    private boolean bDirty;
    private DataFilter dataCst;
    private DataComparator dataCmp;

    public static DataBase openDataBase(String name, int recordSize, boolean create)
            throws DataBaseException {
        return new DataBase(name, recordSize, create, FileSystem.PRIVATE_ACCESS);
    }

    public static DataBase openDataBase(String name, int recordSize, boolean create, int area)
            throws DataBaseException {
        return new DataBase(name, recordSize, create, area);
    }

    private DataBase(String name, int recordSize, boolean create, int area)
            throws DataBaseException {
        if (create && recordSize <= 0) {
            throw new IllegalArgumentException("recordSize must be positive");
        }
        boolean exists = exists(name, area);
        if (!exists && !create) {
            throw new DataBaseException("Cannot find " + name + " data base file");
        }
        dbName = name;
        // No answer of sortRecord yet.
        bDirty = true;
        try {
            dbIndexFile = new File(name + ".idx", File.READ_WRITE, area);
            dbDataFile = new File(name + ".db", File.READ_WRITE, area);
        } catch (IOException e) {
            closeFiles();
            throw new DataBaseException("Cannot open database file");
        } catch (RuntimeException e) {
            closeFiles();
            throw e;
        }
        try {
            if (create && !exists) {
                createHeader(recordSize);
            } else {
                readHeader();
            }
        } catch (DataBaseException e) {
            closeFiles();
            throw e;
        }
    }

    private void createHeader(int recordSize) throws DataBaseException {
        dbRecordSize = recordSize;
        dbNextRecordId = 0;
        dbNumFreeRecords = 0;
        dbNumRecords = 0;
        dbLastModified = System.currentTimeMillis();
        byte[] header = new byte[DB_IDX_HEADER_SIZE];
        System.arraycopy(MAGIC, 0, header, DB_IDX_HEADER, DB_IDX_HEADER_SIG_SIZE);
        putHeaderFields(header, DB_IDX_RECORD_SIZE);
        try {
            writeAt(dbIndexFile, 0, header, 0, header.length);
        } catch (IOException e) {
            throw new DataBaseException("Cannot write db header");
        }
        dbFreeRecordIdArray = new int[] {-1, -1};
    }

    private void readHeader() throws DataBaseException {
        byte[] header = new byte[DB_IDX_HEADER_SIZE];
        try {
            readAt(dbIndexFile, 0, header, 0, header.length);
        } catch (IOException e) {
            throw new DataBaseException("Cannot read db header");
        }
        for (int i = 0; i < DB_IDX_HEADER_SIG_SIZE; i++) {
            if (header[DB_IDX_HEADER + i] != MAGIC[i]) {
                throw new DataBaseException("db index header corrupted");
            }
        }
        dbRecordSize = getInt(header, DB_IDX_RECORD_SIZE);
        dbNextRecordId = getInt(header, DB_IDX_NEXT_RECORD_ID);
        dbNumFreeRecords = getInt(header, DB_IDX_NUM_FREE_RECORDS);
        dbNumRecords = getInt(header, DB_IDX_NUM_RECORDS);
        dbLastModified = getLong(header, DB_IDX_LAST_MODIFIED);
        if (dbRecordSize < 1 || dbNextRecordId < 0 || dbNumFreeRecords < 0 || dbNumRecords < 0
                || dbNumFreeRecords > dbNextRecordId) {
            throw new DataBaseException("db index header corrupted");
        }
        int[] free;
        try {
            // The list must be in the file before anything is made for it.
            if (dbIndexFile.sizeOf() - DB_IDX_HEADER_SIZE < 4L * dbNumFreeRecords) {
                throw new IOException();
            }
            byte[] list = new byte[4 * dbNumFreeRecords];
            readAt(dbIndexFile, DB_IDX_HEADER_SIZE, list, 0, list.length);
            free = new int[dbNumFreeRecords + 2];
            for (int i = 0; i < dbNumFreeRecords; i++) {
                free[i] = getInt(list, 4 * i);
            }
        } catch (IOException e) {
            throw new DataBaseException("Cannot read db header(free record list)");
        }
        if (!validFreeList(free, dbNumFreeRecords, dbNextRecordId)) {
            throw new DataBaseException("db index header corrupted");
        }
        dbFreeRecordIdArray = free;
    }

    // Free ids name slots in use so far, each once.
    private static boolean validFreeList(int[] free, int count, int nextId) {
        int[] sorted = new int[count];
        for (int i = 0; i < count; i++) {
            if (free[i] < 0 || free[i] >= nextId) {
                return false;
            }
            sorted[i] = free[i];
        }
        sortInts(sorted);
        for (int i = 1; i < count; i++) {
            if (sorted[i] == sorted[i - 1]) {
                return false;
            }
        }
        return true;
    }

    // Heapsort, in place.
    private static void sortInts(int[] a) {
        for (int i = a.length / 2 - 1; i >= 0; i--) {
            siftDown(a, i, a.length);
        }
        for (int end = a.length - 1; end > 0; end--) {
            int t = a[0];
            a[0] = a[end];
            a[end] = t;
            siftDown(a, 0, end);
        }
    }

    private static void siftDown(int[] a, int i, int n) {
        while (2 * i + 1 < n) {
            int child = 2 * i + 1;
            if (child + 1 < n && a[child + 1] > a[child]) {
                child++;
            }
            if (a[i] >= a[child]) {
                return;
            }
            int t = a[i];
            a[i] = a[child];
            a[child] = t;
            i = child;
        }
    }

    public void closeDataBase() throws DataBaseException {
        byte[] fields = new byte[DB_IDX_HEADER_SIZE - DB_IDX_RECORD_SIZE];
        putHeaderFields(fields, 0);
        try {
            writeAt(dbIndexFile, DB_IDX_RECORD_SIZE, fields, 0, fields.length);
        } catch (IOException e) {
            closeFiles();
            throw new DataBaseException("IOException:cannot write header");
        }
        if (dbNumFreeRecords > 0) {
            byte[] list = new byte[4 * dbNumFreeRecords];
            for (int i = 0; i < dbNumFreeRecords; i++) {
                putInt(list, 4 * i, dbFreeRecordIdArray[i]);
            }
            try {
                writeAt(dbIndexFile, DB_IDX_HEADER_SIZE, list, 0, list.length);
            } catch (IOException e) {
                closeFiles();
                throw new DataBaseException("IOException:cannot write free list");
            }
        }
        closeFiles();
    }

    public static void deleteDataBase(String name) throws DataBaseException {
        deleteDataBase(name, FileSystem.PRIVATE_ACCESS);
    }

    public static void deleteDataBase(String name, int area) throws DataBaseException {
        if (!exists(name, area)) {
            throw new DataBaseException("No such db exists");
        }
        try {
            FileSystem.remove(name + ".db", area);
            FileSystem.remove(name + ".idx", area);
        } catch (IOException e) {
            throw new DataBaseException("IOException: cannot delete file");
        }
    }

    public int insertRecord(byte[] data) throws DataBaseException {
        return insertRecord(data, 0, data.length);
    }

    public int insertRecord(byte[] data, int offset, int length) throws DataBaseException {
        if (length > dbRecordSize) {
            throw new DataBaseRecordException("data too big");
        }
        if (offset < 0 || length < 0 || data.length - offset < length) {
            throw new IllegalArgumentException("Not enough data");
        }
        boolean reused = dbNumFreeRecords > 0;
        int id = reused ? dbFreeRecordIdArray[dbNumFreeRecords - 1] : dbNextRecordId;
        if (!reused && id == Integer.MAX_VALUE) {
            throw new DataBaseException("IOException: cannot write data");
        }
        // A whole slot, zero-padded, a reused one too: nothing of its old record stays.
        byte[] record = new byte[dbRecordSize];
        System.arraycopy(data, offset, record, 0, length);
        try {
            writeAt(dbDataFile, (long) id * dbRecordSize, record, 0, record.length);
        } catch (IOException e) {
            throw new DataBaseException("IOException: cannot write data");
        }
        int next = reused ? dbNextRecordId : dbNextRecordId + 1;
        int free = reused ? dbNumFreeRecords - 1 : dbNumFreeRecords;
        long now = System.currentTimeMillis();
        byte[] fields = new byte[20];
        putInt(fields, 0, next);
        putInt(fields, 4, free);
        putInt(fields, 8, dbNumRecords + 1);
        putLong(fields, 12, now);
        try {
            writeAt(dbIndexFile, DB_IDX_NEXT_RECORD_ID, fields, 0, fields.length);
        } catch (IOException e) {
            throw new DataBaseException("IOException: cannot write header");
        }
        // Counted once the header counts it: a failed insert leaves nothing to write at close.
        dbNextRecordId = next;
        dbNumFreeRecords = free;
        dbNumRecords++;
        dbLastModified = now;
        bDirty = true;
        return id;
    }

    public byte[] selectRecord(int id) throws DataBaseException {
        byte[] record = new byte[dbRecordSize];
        try {
            selectRecord(id, record, 0);
        } catch (IllegalArgumentException e) {
            System.out.println("selectRecord: IllegalArgumentException.");
        }
        return record;
    }

    // Reads the record into buffer from offset; answers the record size.
    public int selectRecord(int id, byte[] buffer, int offset) throws DataBaseException {
        if (offset < 0 || buffer.length - offset < dbRecordSize) {
            throw new IllegalArgumentException("Buffer is two small");
        }
        if (!validId(id)) {
            throw new DataBaseRecordException("No such record ID");
        }
        try {
            readAt(dbDataFile, (long) id * dbRecordSize, buffer, offset, dbRecordSize);
        } catch (IOException e) {
            throw new DataBaseException("Cannot read record");
        }
        return dbRecordSize;
    }

    public void updateRecord(int id, byte[] data) throws DataBaseException {
        updateRecord(id, data, 0, data.length);
    }

    // Writes over the start of the record: the rest of it stays.
    public void updateRecord(int id, byte[] data, int offset, int length)
            throws DataBaseException {
        if (length > dbRecordSize) {
            throw new DataBaseRecordException("Data is too big");
        }
        if (offset < 0 || length < 0 || data.length - offset < length) {
            throw new IllegalArgumentException("Not enough new data");
        }
        if (!validId(id)) {
            throw new DataBaseRecordException("No such record ID");
        }
        try {
            writeAt(dbDataFile, (long) id * dbRecordSize, data, offset, length);
            dbLastModified = System.currentTimeMillis();
            byte[] time = new byte[8];
            putLong(time, 0, dbLastModified);
            writeAt(dbIndexFile, DB_IDX_LAST_MODIFIED, time, 0, time.length);
        } catch (IOException e) {
            throw new DataBaseException("IOException: write error");
        }
        bDirty = true;
    }

    public void deleteRecord(int id) throws DataBaseException {
        if (!validId(id)) {
            throw new DataBaseRecordException("No such record ID");
        }
        if (dbNumFreeRecords == dbFreeRecordIdArray.length) {
            int[] grown = new int[dbNumFreeRecords + 2];
            System.arraycopy(dbFreeRecordIdArray, 0, grown, 0, dbNumFreeRecords);
            dbFreeRecordIdArray = grown;
        }
        long now = System.currentTimeMillis();
        byte[] entry = new byte[4];
        putInt(entry, 0, id);
        byte[] fields = new byte[16];
        putInt(fields, 0, dbNumFreeRecords + 1);
        putInt(fields, 4, dbNumRecords - 1);
        putLong(fields, 8, now);
        try {
            // The entry first: a header that counts it finds it in the file.
            writeAt(dbIndexFile, DB_IDX_HEADER_SIZE + 4L * dbNumFreeRecords, entry, 0, 4);
            writeAt(dbIndexFile, DB_IDX_NUM_FREE_RECORDS, fields, 0, fields.length);
        } catch (IOException e) {
            throw new DataBaseException("IOException: cannot write header");
        }
        dbFreeRecordIdArray[dbNumFreeRecords] = id;
        dbNumFreeRecords++;
        dbNumRecords--;
        dbLastModified = now;
        bDirty = true;
    }

    // The valid ids in increasing order, those the filter accepts, ordered by the comparator;
    // null when the database has no records.
    public int[] sortRecord(DataFilter filter, DataComparator comparator)
            throws DataBaseException {
        if (!bDirty && filter == dataCst && comparator == dataCmp) {
            return sortedRecord;
        }
        int[] ids = validIds();
        byte[][] records = null;
        if (ids != null && (filter != null || comparator != null)) {
            records = new byte[ids.length][];
            int kept = 0;
            for (int i = 0; i < ids.length; i++) {
                byte[] record = selectRecord(ids[i]);
                if (filter == null || filter.filter(record)) {
                    ids[kept] = ids[i];
                    records[kept] = record;
                    kept++;
                }
            }
            if (kept < ids.length) {
                int[] fewer = new int[kept];
                System.arraycopy(ids, 0, fewer, 0, kept);
                ids = fewer;
            }
            if (comparator != null) {
                quicksort(ids, records, 0, ids.length - 1, comparator);
            }
        }
        sortedRecord = ids;
        dataCst = filter;
        dataCmp = comparator;
        bDirty = false;
        return ids;
    }

    // Sorts ids[lo..hi] with their records, recursing into the smaller part only.
    private static void quicksort(int[] ids, byte[][] records, int lo, int hi, DataComparator c) {
        while (lo < hi) {
            byte[] pivot = records[lo + (hi - lo) / 2];
            int i = lo;
            int j = hi;
            while (i <= j) {
                // Bounded: a comparator that contradicts itself cannot run off the range.
                while (i < hi && c.compare(records[i], pivot) < 0) {
                    i++;
                }
                while (j > lo && c.compare(records[j], pivot) > 0) {
                    j--;
                }
                if (i <= j) {
                    int t = ids[i];
                    ids[i] = ids[j];
                    ids[j] = t;
                    byte[] r = records[i];
                    records[i] = records[j];
                    records[j] = r;
                    i++;
                    j--;
                }
            }
            if (j - lo < hi - i) {
                quicksort(ids, records, lo, j, c);
                lo = i;
            } else {
                quicksort(ids, records, i, hi, c);
                hi = j;
            }
        }
    }

    private int[] validIds() {
        boolean[] free = new boolean[dbNextRecordId];
        for (int i = 0; i < dbNumFreeRecords; i++) {
            free[dbFreeRecordIdArray[i]] = true;
        }
        int[] ids = new int[dbNextRecordId - dbNumFreeRecords];
        int n = 0;
        for (int id = 0; id < dbNextRecordId; id++) {
            if (!free[id]) {
                ids[n++] = id;
            }
        }
        return n == 0 ? null : ids;
    }

    private boolean validId(int id) {
        if (id < 0 || id >= dbNextRecordId) {
            return false;
        }
        for (int i = 0; i < dbNumFreeRecords; i++) {
            if (dbFreeRecordIdArray[i] == id) {
                return false;
            }
        }
        return true;
    }

    // The databases of the three areas (those that the program may read), null when none.
    public static String[] listDataBases() {
        Vector names = new Vector();
        for (int area = FileSystem.PRIVATE_ACCESS; area <= FileSystem.SYSTEM_ACCESS; area++) {
            try {
                String[] files = FileSystem.list("", area);
                for (int i = 0; i < files.length; i++) {
                    String f = files[i];
                    if (f.length() > 4 && f.endsWith(".idx")) {
                        String name = f.substring(0, f.length() - 4);
                        if (FileSystem.exists(name + ".db", area)) {
                            names.addElement(name);
                        }
                    }
                }
            } catch (IOException e) {
            } catch (SecurityException e) {
            }
        }
        if (names.size() == 0) {
            return null;
        }
        String[] out = new String[names.size()];
        names.copyInto(out);
        return out;
    }

    // The first area (1, 2, 3) that holds both files of the database; -1 when none does.
    public static int getAccessMode(String name) {
        for (int area = FileSystem.PRIVATE_ACCESS; area <= FileSystem.SYSTEM_ACCESS; area++) {
            try {
                if (exists(name, area)) {
                    return area;
                }
            } catch (DataBaseException e) {
            } catch (SecurityException e) {
            }
        }
        return -1;
    }

    public String getDataBaseName() {
        return dbName;
    }

    public int getNumberOfRecords() {
        return dbNumRecords;
    }

    public int getRecordSize() {
        return dbRecordSize;
    }

    public long getLastModified() {
        return dbLastModified;
    }

    public int getDataBaseSize() {
        try {
            return dbDataFile.sizeOf() + dbIndexFile.sizeOf();
        } catch (IOException e) {
            System.out.println("IOException... in sizeOf() .");
            return 0;
        }
    }

    public int getSizeAvailable() {
        return FileSystem.available();
    }

    private static boolean exists(String name, int area) throws DataBaseException {
        try {
            return FileSystem.exists(name + ".db", area) && FileSystem.exists(name + ".idx", area);
        } catch (IOException e) {
            throw new DataBaseException("IOException while checking the existence of file");
        }
    }

    private void closeFiles() {
        if (dbIndexFile != null) {
            dbIndexFile.close();
        }
        if (dbDataFile != null) {
            dbDataFile.close();
        }
    }

    // Record size, next id, free count, record count and last modified from `at`, in the
    // header's order (the zeros after them are the array's own).
    private void putHeaderFields(byte[] b, int at) {
        putInt(b, at, dbRecordSize);
        putInt(b, at + 4, dbNextRecordId);
        putInt(b, at + 8, dbNumFreeRecords);
        putInt(b, at + 12, dbNumRecords);
        putLong(b, at + 16, dbLastModified);
    }

    private static void writeAt(File f, long position, byte[] b, int off, int len)
            throws IOException {
        if (position < 0 || position + len > Integer.MAX_VALUE) {
            throw new IOException();
        }
        f.seek((int) position);
        while (len > 0) {
            int n = f.write(b, off, len);
            if (n <= 0) {
                throw new IOException();
            }
            off += n;
            len -= n;
        }
    }

    private static void readAt(File f, long position, byte[] b, int off, int len)
            throws IOException {
        if (position < 0 || position + len > Integer.MAX_VALUE) {
            throw new IOException();
        }
        f.seek((int) position);
        while (len > 0) {
            int n = f.read(b, off, len);
            if (n <= 0) {
                throw new IOException();
            }
            off += n;
            len -= n;
        }
    }

    private static int getInt(byte[] b, int at) {
        return (b[at] & 0xFF) << 24 | (b[at + 1] & 0xFF) << 16 | (b[at + 2] & 0xFF) << 8
                | (b[at + 3] & 0xFF);
    }

    private static long getLong(byte[] b, int at) {
        return ((long) getInt(b, at) << 32) | (getInt(b, at + 4) & 0xFFFFFFFFL);
    }

    private static void putInt(byte[] b, int at, int v) {
        b[at] = (byte) (v >> 24);
        b[at + 1] = (byte) (v >> 16);
        b[at + 2] = (byte) (v >> 8);
        b[at + 3] = (byte) v;
    }

    private static void putLong(byte[] b, int at, long v) {
        putInt(b, at, (int) (v >> 32));
        putInt(b, at + 4, (int) v);
    }
}
