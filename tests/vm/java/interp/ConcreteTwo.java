package interp;

// Renamed to AbstractTwo in Hostile.class.
public class ConcreteTwo {
}
