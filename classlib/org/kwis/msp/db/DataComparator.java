package org.kwis.msp.db;

// Orders records for DataBase.sortRecord: negative when a comes before b, positive after.
public interface DataComparator {
    int compare(byte[] a, byte[] b);
}
