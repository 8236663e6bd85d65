package ime;

import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.InputMethodHandler;

// The natives of InputMethodHandler called as the class calls them and with arrays it never
// passes: missing, too short for what a key copies. A refused call throws and leaves the
// arrays and the composition as they were.
public class Natives extends InputMethodHandler {
    int[] lengths;
    byte[] complete;
    byte[] compose;

    void fresh(int nLengths, int nComplete, int nCompose) {
        lengths = new int[nLengths];
        complete = new byte[nComplete];
        compose = new byte[nCompose];
        for (int i = 0; i < nLengths; i++) {
            lengths[i] = -7;
        }
        for (int i = 0; i < nComplete; i++) {
            complete[i] = 0x55;
        }
        for (int i = 0; i < nCompose; i++) {
            compose[i] = 0x55;
        }
    }

    static String bytes(byte[] b) {
        if (b == null) {
            return "null";
        }
        StringBuffer out = new StringBuffer();
        for (int i = 0; i < b.length; i++) {
            out.append(Integer.toHexString(b[i] & 0xff));
            out.append(i + 1 < b.length ? " " : "");
        }
        return out.toString();
    }

    static String ints(int[] a) {
        if (a == null) {
            return "null";
        }
        StringBuffer out = new StringBuffer();
        for (int i = 0; i < a.length; i++) {
            out.append(a[i]).append(i + 1 < a.length ? " " : "");
        }
        return out.toString();
    }

    void key(String label, int key, int type, int[] l, byte[] c, byte[] p) {
        String answer;
        try {
            answer = String.valueOf(handleKeyInput(key, type, l, c, p));
        } catch (RuntimeException e) {
            answer = e.getClass().getName();
        }
        System.out.println(label + ": " + answer + " | " + ints(l) + " | " + bytes(c) + " | "
                           + bytes(p));
    }

    void run() {
        System.out.println("modes " + getSurpportModeCount());
        String[] names = getSurpportModes();
        for (int i = 0; i < names.length; i++) {
            StringBuffer s = new StringBuffer();
            for (int k = 0; k < names[i].length(); k++) {
                char c = names[i].charAt(k);
                s.append(c == 0 ? "\\0" : String.valueOf(c));
            }
            System.out.println("name " + i + " " + names[i].length() + " " + s);
        }
        System.out.println("mode 5 " + setCurrentMode(5) + " " + getCurrentMode());
        System.out.println("mode 4 " + setCurrentMode(4) + " " + getCurrentMode());
        setCurrentMode(0);
        int press = EventQueue.KEY_PRESSED;
        fresh(2, 8, 8);
        key("null lengths", '2', press, null, complete, compose);
        key("null complete", '2', press, lengths, null, compose);
        key("null compose", '2', press, lengths, complete, null);
        fresh(1, 8, 8);
        key("one length", '2', press, lengths, complete, compose);
        key("one length, release", '2', EventQueue.KEY_RELEASED, lengths, complete, compose);
        fresh(2, 0, 0);
        key("empty bytes", '2', press, lengths, complete, compose);
        fresh(2, 8, 8);
        key("after the refusals", '2', press, lengths, complete, compose);
        fresh(2, 0, 8);
        key("no room for the committed", '3', press, lengths, complete, compose);
        fresh(2, 1, 1);
        key("room enough", '3', press, lengths, complete, compose);
        fresh(2, 8, 8);
        key("commit key", KEY_COMMIT, press, lengths, complete, compose);
        key("commit key again", KEY_COMMIT, press, lengths, complete, compose);
        key("typed type", '4', EventQueue.KEY_TYPED, lengths, complete, compose);
        key("repeated type", '4', EventQueue.KEY_REPEATED, lengths, complete, compose);
    }

    public static void main(String[] args) {
        new Natives().run();
        System.out.println("== end");
    }
}
