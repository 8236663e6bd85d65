package interp;

// Present when CatchMissing is compiled, absent when it runs.
public class Gone extends RuntimeException {
}
