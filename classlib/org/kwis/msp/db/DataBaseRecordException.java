package org.kwis.msp.db;

// A record id or record that the database cannot take.
public class DataBaseRecordException extends DataBaseException {
    public DataBaseRecordException() {
    }

    public DataBaseRecordException(String message) {
        super(message);
    }
}
