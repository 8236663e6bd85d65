package interp;

// SelfSupr names itself as superclass once the test renames this in SelfSupr.class.
public class SuperOfS {
}
