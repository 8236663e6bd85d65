package msg;

// The slots of the test Clet: "slots" prints what they answer, "dim" dims the backlight.
public class CletCases {
    static native void run();

    static native int backlight(int type, int ms);

    static native boolean lit();

    public static void main(String[] args) {
        if (args.length > 0 && args[0].equals("dim")) {
            backlight(2, 0);
            System.out.println("lit " + lit());
            System.out.println("backlight " + backlight(1, 0));
            System.out.println("lit " + lit());
        } else {
            run();
        }
    }
}
