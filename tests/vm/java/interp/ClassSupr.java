package interp;

public class ClassSupr {
}
