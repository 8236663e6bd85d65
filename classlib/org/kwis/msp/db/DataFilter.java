package org.kwis.msp.db;

// Chooses the records that DataBase.sortRecord answers.
public interface DataFilter {
    boolean filter(byte[] record);
}
