package interp;

public class NotShape {
    public int area() {
        return 3;
    }
}
