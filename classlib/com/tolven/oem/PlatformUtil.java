package com.tolven.oem;

// What the platform tells programs of its own start and power management.
public class PlatformUtil {
    private PlatformUtil() {
    }

    public static boolean isQuickStartMode() {
        return isQuickStartMode0();
    }

    public static void notifyAPMActivated() {
        notifyAPMActivated0();
    }

    public static void notifyAPMDeactivated(int reason) {
        notifyAPMDeactivated0(reason);
    }

    private static native boolean isQuickStartMode0();

    private static native void notifyAPMActivated0();

    private static native void notifyAPMDeactivated0(int reason);
}
