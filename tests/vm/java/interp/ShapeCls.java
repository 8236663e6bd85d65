package interp;

// What ImplementsCls lists among its interfaces once the test renames ShapeIfc.
public class ShapeCls {
    public int area() {
        return 1;
    }
}
