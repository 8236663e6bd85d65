package msg;

// The natives of classes the image lacks, bound here by the tests.
public class Absent {
    static native boolean pimOpen();
    static native int pimGroupCount();
    static native String pimGroupName(int n);
    static native int pimAddGroup(String name);
    static native int pimFieldCount();
    static native int pimAddField(String name, int size, int type);
    static native int pimRecordCount();
    static native Object[] pimReadRecord(int i);
    static native boolean pimWriteRecordAt(int i, Object[] values);
    static native boolean pimWriteField(int i, int field, Object value);
    static native int[] pimAddRecords(Object[][] records);
    static native int[] pimSearch(int kind, String text, boolean exact);
    static native int pimSetShortcuts(int[] shortcuts, int[] records, int[] fields);
    static native int[] pimGetShortcut(int n);
    static native boolean pimDeleteRecord(int i);

    static native int cntStore(int slot, String name, byte[] data);
    static native byte[] cntRead(int slot);
    static native String cntSlotName(int slot);
    static native boolean cntClear(int slot);
    static native String cntModeName(int mode);
    static native int cntKindCode(int kind);

    static native int vocoder();
    static native int inert(int a, int b);
}
