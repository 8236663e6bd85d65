package interp;

public class SelfSupr extends SuperOfS {
}
