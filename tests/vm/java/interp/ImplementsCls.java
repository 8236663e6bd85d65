package interp;

public class ImplementsCls implements ShapeIfc {
    public int area() {
        return 2;
    }
}
