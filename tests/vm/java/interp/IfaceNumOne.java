package interp;

public interface IfaceNumOne {
}
