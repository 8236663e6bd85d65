package interp;

public class CycleB extends CycleZ {
}
