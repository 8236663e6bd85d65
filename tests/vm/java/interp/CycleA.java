package interp;

public class CycleA extends CycleB {
}
