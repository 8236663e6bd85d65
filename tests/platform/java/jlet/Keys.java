package jlet;

import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;

// Keys through the card stack: card A pushes card B on the press of '5', B consumes every key
// but '7'; '9' is grabbed by a listener. The keys are queued by the Jlet itself.
public class Keys extends Jlet {
    Display dis;

    class Named extends Card {
        final String name;

        Named(String name) {
            this.name = name;
        }

        public void paint(Graphics g) {
        }

        public boolean keyNotify(int type, int key) {
            System.out.println(name + " " + type + " " + (char) key);
            if (name.equals("A") && type == EventQueue.KEY_PRESSED && key == '5') {
                dis.pushCard(new Named("B"));
            }
            return name.equals("A") || key != '7';
        }
    }

    void key(int type, int code) {
        int[] ev = {EventQueue.KEY_EVENT, type, code, 0};
        getEventQueue().postEvent(ev);
    }

    protected void startApp(String[] args) {
        dis = Display.getDefaultDisplay();
        dis.pushCard(new Named("A"));
        dis.grabKey('9', new JletEventListener() {
            public void notifyEvent(int type, int p1, int p2) {
                System.out.println("grab " + type + " " + p1 + " " + (char) p2);
            }
        });
        dis.addJletEventListener(new JletEventListener() {
            public void notifyEvent(int type, int p1, int p2) {
                if (type == EventQueue.USER_EVENT) {
                    notifyDestroyed();
                }
            }
        });
        key(EventQueue.KEY_PRESSED, '5'); // to A, which pushes B
        key(EventQueue.KEY_RELEASED, '5'); // its press went to A: dropped
        key(EventQueue.KEY_PRESSED, '6');
        key(EventQueue.KEY_REPEATED, '6');
        key(EventQueue.KEY_RELEASED, '6');
        key(EventQueue.KEY_PRESSED, '7'); // B lets it through to A
        key(EventQueue.KEY_PRESSED, '9');
        key(EventQueue.KEY_RELEASED, '9');
        int[] end = {EventQueue.USER_EVENT, 0, 0, 0};
        getEventQueue().postEvent(end);
    }

    protected void destroyApp(boolean unconditional) {
    }
}
