package interp;

// Renamed to java/lang/String in Hostile.class.
public class LikeStrng {
    public char[] value;
    public int offset;
    public int count;
}
