package com.tolven.oem;

// The maker's telephony class: calls, backlight, vibrator, LED and the handset's values.
public class Telephony {
    public static final int BACKLIGHT_DEFAULT = 0;
    public static final int BACKLIGHT_ON = 1;
    public static final int BACKLIGHT_OFF = 2;
    public static final int BACKLIGHT_ALLWAYS_ON = 3;
    public static final int VIBRATOR_ON = 1;
    public static final int VIBRATOR_OFF = 0;
    public static final int IS95A = 0;
    public static final int IS95B = 1;
    public static final int IS95C = 2;

    public static final String ESN = "ESN";
    public static final String NID = "NID";
    public static final String SID = "SID";
    public static final String BASEID = "BASEID";
    public static final String BASELAT = "BASELAT";
    public static final String BASELONG = "BASELONG";
    public static final String CURRENTCH = "CURRENTCH";
    public static final String PHONENUMBER = "PHONENUMBER";
    public static final String RSSILEVEL = "RSSILEVEL";
    public static final String BATTERYLEVEL = "BATTERYLEVEL";
    // The handset's keys of the device lists.
    public static final String SERIALDEVICE = "SERIALDEVICES";
    public static final String SOUNDDEVICES = "MEDIADEVICES";
    public static final String MAXSOCKETNUM = "MAXSOCKETNUM";
    public static final String MAXRSSILEVEL = "MAXRSSILEVEL";
    public static final String MAXBATTLEVEL = "MAXBATTLEVEL";
    public static final String MAXSERIALNUM = "MAXSERIALNUM";

    private Telephony() {}

    // Call control needs the program's right 256.
    public static native void placeCall(String number);

    public static native void acceptCall();

    public static native void rejectCall();

    // BACKLIGHT_ON lights for ms; the other modes ignore it.
    public static native void backlightControl(int mode, int ms);

    // VIBRATOR_ON vibrates for ms.
    public static native void vibratorControl(int on, int ms);

    public static native void ledControl(int led, int state);

    public static native void setDataServiceMode(int mode);

    public static native String systemPropertyString(String key);

    // The value's leading decimal number ("unknown" and texts without one give 0);
    // SecurityException when it cannot be read.
    public static native int systemPropertyInt(String key);

    // Whether the program holds an open socket marked for billing.
    public static boolean isSecurity() { return isSecurity0() != 0; }

    private static native int isSecurity0();
}
