package org.kwis.msp.handset;

import com.tolven.oem.Telephony;

// The handset's LED. This handset has none to show: the calls are accepted and change nothing.
public class LED {
    private LED() {}

    public static void set(int led, int state) { Telephony.ledControl(led, state); }
}
