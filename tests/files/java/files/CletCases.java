package files;

// The file cases of the test Clet; the first argument names the scenario.
public class CletCases {
    static native void run(String scenario);

    public static void main(String[] args) {
        run(args.length > 0 ? args[0] : "");
    }
}
