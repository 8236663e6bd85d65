package org.kwis.msp.db;

// Orders records by the bytes from an offset up to the first zero byte (or the record's
// end), compared as unsigned values; a text that is the start of another comes first.
public class DataComparatorString implements DataComparator {
    private int offset;

    public DataComparatorString() {
        this(0);
    }

    public DataComparatorString(int offset) {
        this.offset = offset;
    }

    public int compare(byte[] a, byte[] b) {
        for (int i = offset;; i++) {
            int x = i < a.length ? a[i] & 0xFF : 0;
            int y = i < b.length ? b[i] & 0xFF : 0;
            if (x != y) {
                return x - y;
            }
            if (x == 0) {
                return 0;
            }
        }
    }
}
