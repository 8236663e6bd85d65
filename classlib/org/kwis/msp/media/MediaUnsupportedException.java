package org.kwis.msp.media;

// A media type that no device of the handset plays.
public class MediaUnsupportedException extends RuntimeException {
    public MediaUnsupportedException() {
        super();
    }

    public MediaUnsupportedException(String s) {
        super(s);
    }
}
