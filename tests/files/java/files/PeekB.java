package files;

// Program B of the listing test: what it gets before its own listing, then its own.
public class PeekB {
    static native void listInit0(byte[] name, int accessMode);
    static native String listGetNext0();

    public static void main(String[] args) {
        System.out.println("B first gets " + listGetNext0());
        listInit0("b\0".getBytes(), 1);
        StringBuffer names = new StringBuffer("B lists");
        for (String n = listGetNext0(); n != null; n = listGetNext0()) {
            names.append(' ').append(n);
        }
        System.out.println(names.toString());
    }
}
