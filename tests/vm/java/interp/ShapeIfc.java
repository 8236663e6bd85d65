package interp;

public interface ShapeIfc {
    int area();
}
