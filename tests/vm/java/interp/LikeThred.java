package interp;

// Renamed to java/lang/Thread in Hostile.class.
public class LikeThred {
    public int priority;
    public int thQ;
}
