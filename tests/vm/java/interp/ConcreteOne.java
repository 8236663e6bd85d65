package interp;

// Renamed to IfaceNumOne in Hostile.class.
public class ConcreteOne {
}
