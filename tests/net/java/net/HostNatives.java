package net;

// The host natives of the image, bound to this class by the test, called with lengths and
// counts that their arrays do not hold.
public class HostNatives {
    static native int mkquery(String host, byte[] buffer, int length);

    static native int analysisWithTTL(String host, byte[] message, int length, int[] addresses,
                                      int[] ttls);

    static native void addIntoHostTable(String host, int[] addresses, int[] ttls, int count);

    static native int getSavedIP(String host);

    public static void main(String[] args) {
        byte[] small = new byte[16];
        System.out.println("query into 16 bytes said to be 512: " + mkquery("a.bc", small, 512));
        byte[] q = new byte[22];
        System.out.println("query into 22: " + mkquery("a.bc", q, 22));
        // A reply of 2 addresses, named longer than it is, into arrays of 1 and 5.
        byte[] reply = {0, 8, (byte) 0x81, (byte) 0x80, 0, 1, 0, 2, 0, 0, 0, 0,
                        1, 'a', 2, 'b', 'c', 0, 0, 1, 0, 1,
                        (byte) 0xC0, 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 10, 0, 0, 1,
                        (byte) 0xC0, 12, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 10, 0, 0, 2};
        int[] one = new int[1];
        int[] five = new int[5];
        System.out.println("answer of 2 into room for 1: "
                           + analysisWithTTL("a.bc", reply, 100000, one, five) + " " + one[0]);
        addIntoHostTable("a.bc", one, five, 50);
        System.out.println("cached " + (getSavedIP("a.bc") == one[0]) + ", again "
                           + (getSavedIP("a.bc") == one[0]));
    }
}
