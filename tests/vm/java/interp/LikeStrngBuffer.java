package interp;

// Renamed to java/lang/StringBuffer in Hostile.class.
public class LikeStrngBuffer {
    public char[] value;
    public int count;
}
