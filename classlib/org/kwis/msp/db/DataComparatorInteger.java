package org.kwis.msp.db;

// Orders records by the big-endian int at an offset of each.
public class DataComparatorInteger implements DataComparator {
    private int offset;

    public DataComparatorInteger() {
        this(0);
    }

    public DataComparatorInteger(int offset) {
        this.offset = offset;
    }

    public int compare(byte[] a, byte[] b) {
        int x = DataFilterInteger.intAt(a, offset);
        int y = DataFilterInteger.intAt(b, offset);
        return x < y ? -1 : x > y ? 1 : 0;
    }
}
