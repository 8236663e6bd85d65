package jlet;

import org.kwis.msp.lcdui.Card;
import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.EventQueue;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lcdui.JletEventListener;

// Repaint requests on the way to painting: each step runs on the main thread after the paint
// of the one before and prints what was painted (the clip of each paint) and how many repaint
// timers came back through the event queue.
public class Repaints extends Jlet implements JletEventListener {
    int step;
    int timers; // repaint timer records seen by the hook
    Display dis;

    protected void startApp(String[] args) {
        dis = Display.getDefaultDisplay();
        dis.addJletEventListener(this);
        EventQueue.hookEvent(getCurrentProgramID(), new JletEventListener() {
            public void notifyEvent(int type, int p1, int p2) {
                if (type == EventQueue.TIMER_EVENT && p1 == 1) {
                    timers++;
                }
            }
        });
        dis.pushCard(new Card() {
            public void paint(Graphics g) {
                System.out.println("paint " + g.getClipX() + " " + g.getClipY() + " "
                                   + g.getClipWidth() + " " + g.getClipHeight());
                int[] next = {EventQueue.USER_EVENT, 0, 0, 0};
                getEventQueue().postEvent(next);
            }
        });
    }

    protected void destroyApp(boolean unconditional) {
    }

    static void settle() {
        try {
            Thread.sleep(150);
        } catch (InterruptedException e) {
        }
    }

    public void notifyEvent(int type, int p1, int p2) {
        if (type != EventQueue.USER_EVENT) {
            return;
        }
        settle();
        System.out.println("step " + step + " timers " + timers);
        timers = 0;
        switch (step++) {
        case 0:
            // two requests before the timer comes back: one paint over both
            dis.repaint(10, 20, 30, 40);
            dis.repaint(100, 150, 20, 10);
            break;
        case 1:
            // areas wholly off the screen: nothing pending, no timer armed
            dis.repaint(-50, -50, 20, 20);
            dis.repaint(dis.getWidth(), 0, 10, 10);
            dis.repaint(0, dis.getHeight(), 10, 10);
            dis.repaint(5, 5, 0, 10);
            settle();
            System.out.println("off screen timers " + timers);
            // the part of an area on the screen is painted
            dis.repaint(-10, dis.getHeight() - 10, 30, 40);
            break;
        default:
            notifyDestroyed();
        }
    }
}
