package org.kwis.msp.db;

// Accepts the records whose big-endian int at an offset equals a value.
public class DataFilterInteger implements DataFilter {
    private int offset;
    private int value;

    public DataFilterInteger(int value) {
        this(0, value);
    }

    public DataFilterInteger(int offset, int value) {
        this.offset = offset;
        this.value = value;
    }

    public boolean filter(byte[] record) {
        return intAt(record, offset) == value;
    }

    // The big-endian int at an offset; the bytes past the record's end count as zero.
    static int intAt(byte[] record, int offset) {
        int v = 0;
        for (int i = 0; i < 4; i++) {
            int at = offset + i;
            v = (v << 8) | (at >= 0 && at < record.length ? record[at] & 0xFF : 0);
        }
        return v;
    }
}
