package interp;

// CycleB extends CycleA once the test renames this in CycleB.class.
public class CycleZ {
}
