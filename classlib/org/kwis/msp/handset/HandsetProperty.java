package org.kwis.msp.handset;

// The handset's configuration values by key ("RSSILEVEL", "BATTERYLEVEL", "PHONEMODEL"...).
// Protected values (ESN, phone number, DNS servers, base station, billing gateway) need the
// program's rights: without them the calls throw SecurityException.
public class HandsetProperty {
    private HandsetProperty() {}

    // The value, or null when the key has an empty one; IOException for a key the handset
    // does not know or one without a value.
    public static String getSystemProperty(String key) throws java.io.IOException {
        return getSystemProperty0(key);
    }

    // true when the handset took the value; IllegalArgumentException for a key it does not
    // know or a value it refuses.
    public static boolean setSystemProperty(String key, String value) {
        return setSystemProperty0(key, value);
    }

    private static native String getSystemProperty0(String key);

    private static native boolean setSystemProperty0(String key, String value);
}
