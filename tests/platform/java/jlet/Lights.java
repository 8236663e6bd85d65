package jlet;

import com.tolven.oem.Telephony;
import org.kwis.msp.handset.BackLight;
import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Jlet;

// Drives the backlight: lit for 200 ms at the start, then by key releases ('1' always on and
// then off, '2' the default and then off, '3' ends); every other release is only reported.
public class Lights extends Jlet {
    class Keys extends Card {
        public void paint(Graphics g) {}

        public boolean keyNotify(int type, int key) {
            if (type != EventQueue.KEY_RELEASED) {
                return true;
            }
            if (key == '1') {
                BackLight.alwaysOn();
                BackLight.off();
                System.out.println("always on, then off");
            } else if (key == '2') {
                BackLight.before();
                BackLight.off();
                System.out.println("default, then off");
            } else if (key == '3') {
                System.out.println("done");
                notifyDestroyed();
            } else {
                System.out.println("released " + (char)key);
            }
            return true;
        }
    }

    protected void startApp(String[] args) {
        Display.getDefaultDisplay().pushCard(new Keys());
        try {
            BackLight.on(-1);
        } catch (IllegalArgumentException e) {
            System.out.println("negative time refused");
        }
        BackLight.on(200);
        Telephony.backlightControl(7, 0); // no such mode: the timer runs on
        System.out.println("lit for 200 ms");
    }

    protected void destroyApp(boolean unconditional) {}
}
