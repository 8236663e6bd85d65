package kernel;

import com.tolven.oem.Telephony;
import org.kwis.msp.handset.HandsetProperty;
import org.kwis.msp.lcdui.Jlet;

// The handset's values through the three Java readers, the billing gateway written, read back
// and restored, and a call accepted; prints what each answered or threw.
public class Props extends Jlet {
    static String get(String key) {
        try {
            return HandsetProperty.getSystemProperty(key);
        } catch (Exception e) {
            return e.toString();
        }
    }

    static String string(String key) {
        try {
            return Telephony.systemPropertyString(key);
        } catch (Exception e) {
            return e.toString();
        }
    }

    static String number(String key) {
        try {
            return "" + Telephony.systemPropertyInt(key);
        } catch (Exception e) {
            return e.toString();
        }
    }

    static String set(String key, String value) {
        try {
            return "" + HandsetProperty.setSystemProperty(key, value);
        } catch (Exception e) {
            return e.toString();
        }
    }

    static String accept() {
        try {
            Telephony.acceptCall();
            return "accepted";
        } catch (Exception e) {
            return e.toString();
        }
    }

    protected void startApp(String[] args) {
        String[] keys = {"ESN", "ESN\u0100", "DNS2", "MAXSOCKETNUM"};
        for (int i = 0; i < keys.length; i++) {
            System.out.println(i + ": " + get(keys[i]) + " | " + string(keys[i]) + " | " +
                               number(keys[i]));
        }
        System.out.println("set gateway " + set("BILL_GW_IP", "10.1.2.3:4567") + ", reads " +
                           get("BILL_GW_IP"));
        System.out.println("default " + set("BILL_IP_DEF", null) + ", reads " + get("BILL_GW_IP"));
        System.out.println("unknown key " + set("NO_SUCH_KEY", "x") + ", " + get("NO_SUCH_KEY"));
        System.out.println("call " + accept());
        notifyDestroyed();
    }

    protected void destroyApp(boolean unconditional) {}
}
