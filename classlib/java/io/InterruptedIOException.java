package java.io;

public class InterruptedIOException extends IOException {
    // Bytes transferred before the operation was interrupted.
    public int bytesTransferred = 0;

    public InterruptedIOException() {
        super();
    }

    public InterruptedIOException(String s) {
        super(s);
    }
}
