package java.lang;

public class Throwable {
    // The virtual machine makes exceptions without a constructor; this field stays first.
    private String detailMessage;

    public Throwable() {
    }

    public Throwable(String message) {
        detailMessage = message;
    }

    public String getMessage() {
        return detailMessage;
    }

    public String toString() {
        String name = getClass().getName();
        if (detailMessage == null) {
            return name;
        }
        return name.concat(": ").concat(detailMessage);
    }

    public void printStackTrace() {
    }
}
