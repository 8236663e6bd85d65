package interp;

// The superclass of IfaceSuper once the test renames ClassSupr in IfaceSuper.class.
public interface IfaceSupr {
}
