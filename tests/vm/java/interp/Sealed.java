package interp;

// What interp.Reach is compiled against; java_alt/interp/Sealed.java is what it meets.
public class Sealed {
    public int secret = 7;
}
