package interp;

public class IfaceSuper extends ClassSupr {
}
