package interp;

public abstract class AbstractTwo {
}
