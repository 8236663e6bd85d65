package java.io;

public class UnavailableException extends IOException {
    public UnavailableException() {
        super();
    }

    public UnavailableException(String s) {
        super(s);
    }
}
