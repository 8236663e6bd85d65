package diff;

// Replaces the compiled java/diff/EvolvedBase: m() is abstract now.
public abstract class EvolvedBase {
    abstract void m();
}
