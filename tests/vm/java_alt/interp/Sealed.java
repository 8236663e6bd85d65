package interp;

// Replaces the compiled java/interp/Sealed: final, its field private.
public final class Sealed {
    private int secret = 7;
}
