package files;

// Program A of the listing test: starts a listing, lets program B list, then reads its own.
public class PeekA {
    static native void listInit0(byte[] name, int accessMode);
    static native String listGetNext0();

    public static void main(String[] args) throws InterruptedException {
        listInit0("a\0".getBytes(), 1);
        Launch.runChild(args[0]);
        StringBuffer names = new StringBuffer("A lists");
        for (String n = listGetNext0(); n != null; n = listGetNext0()) {
            names.append(' ').append(n);
        }
        System.out.println(names.toString());
        System.exit(0);
    }
}
