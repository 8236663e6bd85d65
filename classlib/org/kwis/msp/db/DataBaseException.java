package org.kwis.msp.db;

// A database cannot be opened, read or written.
public class DataBaseException extends Exception {
    public DataBaseException() {
    }

    public DataBaseException(String message) {
        super(message);
    }
}
