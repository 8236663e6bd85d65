package ime;

import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.InputMethodHandler;
import org.kwis.msp.lcdui.InputMethodListener;
import org.kwis.msp.lcdui.Jlet;

// A card that types into a text through an InputMethodHandler; the keys come from the handset
// (the test posts them once "ready" shows). Prints every change of the composition and of the
// text. "timer": lower-case letters until the commit timer's key arrives, then how long after
// the last key it came (on the VM's clock). "korean": the Korean mode until an arrow key.
public class Typing extends Jlet implements InputMethodListener {
    static native long vmClock();

    final StringBuffer text = new StringBuffer();
    InputMethodHandler ime;
    long lastKey;
    boolean timer;

    public void compositionChanged(String composition) {
        System.out.println("composition " + hex(composition));
    }

    public void textCommitted(String committed) {
        text.append(committed);
        System.out.println("text " + hex(text.toString()));
    }

    static String hex(String s) {
        StringBuffer out = new StringBuffer("[");
        for (int i = 0; i < s.length(); i++) {
            out.append(i > 0 ? " " : "").append(Integer.toHexString(s.charAt(i)));
        }
        return out.append(']').toString();
    }

    class Field extends Card {
        public void paint(Graphics g) {
        }

        public boolean keyNotify(int type, int key) {
            long now = vmClock();
            if (key == InputMethodHandler.KEY_COMMIT) {
                System.out.println("commit key " + type + " after 3000 ms " + (now - lastKey >= 3000));
            }
            boolean used = ime.notifyKeyInput(type, key);
            System.out.println("key " + type + " " + key + " used " + used + " state " + ime.getState());
            if (key == InputMethodHandler.KEY_COMMIT || key == EventQueue.KEY_RIGHT) {
                notifyDestroyed();
            } else {
                lastKey = now;
            }
            return used;
        }
    }

    protected void startApp(String[] args) {
        timer = args.length > 1 && args[1].equals("timer");
        ime = new InputMethodHandler(this);
        System.out.println("mode " + ime.setCurrentMode(timer ? InputMethodHandler.MODE_LOWER
                                                               : InputMethodHandler.MODE_KOREAN)
                           + " " + ime.getCurrentModeName());
        Display.getDefaultDisplay().pushCard(new Field());
        System.out.println("ready");
    }

    protected void destroyApp(boolean unconditional) {
    }
}
