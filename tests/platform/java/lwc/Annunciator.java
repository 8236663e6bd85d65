package lwc;

import java.util.Timer;
import java.util.TimerTask;

import org.kwis.msp.lcdui.Display;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Jlet;
import org.kwis.msp.lwc.AnnunciatorComponent;
import org.kwis.msp.lwc.FormComponent;
import org.kwis.msp.lwc.LabelComponent;
import org.kwis.msp.lwc.ShellComponent;
import org.kwis.msp.lwc.TickerComponent;

// The annunciator above a ticker: it prints the icons of the handset's levels; the LCD is
// taken (snapshot) once the levels 0 and full show, then once annunciator events have made them four bars and empty, then at two frames
// of the running ticker.
public class Annunciator extends Jlet implements Runnable {
    static native void snapshot(int tag);

    AnnunciatorComponent ann;
    TickerComponent ticker;
    int phase;
    int tickerAt;

    protected void startApp(String[] args) {
        ShellComponent shell = new ShellComponent() {
            public void paint(Graphics g) {
                super.paint(g);
                painted();
            }
        };
        ann = new AnnunciatorComponent();
        ticker = new TickerComponent("News of the day, and more news after it");
        shell.addComponent(ann);
        shell.addComponent(ticker);
        FormComponent form = new FormComponent();
        form.addComponent(new LabelComponent("Levels"));
        shell.addComponent(form);
        shell.show();
        // after the handset's levels have been read
        Display.getDefaultDisplay().callSerially(this);
        // a frame that never comes ends the program instead of hanging it
        new Timer().schedule(new TimerTask() {
            public void run() {
                System.out.println("gave up in phase " + phase);
                notifyDestroyed();
            }
        }, 10000);
    }

    public void run() {
        System.out.println("handset's icons " + ann.getIcon(AnnunciatorComponent.SIGNAL) + " "
                           + ann.getIcon(AnnunciatorComponent.BATTERY));
        ann.setLevel(AnnunciatorComponent.SIGNAL, 0);
        ann.setLevel(AnnunciatorComponent.BATTERY, 5);
        phase = 1;
    }

    void painted() {
        int signal = ann.getIcon(AnnunciatorComponent.SIGNAL);
        int battery = ann.getIcon(AnnunciatorComponent.BATTERY);
        if (phase == 1 && signal == 0 && battery == 6) {
            snapshot(0);
            phase = 2;
            System.out.println("ready");
        } else if (phase == 2 && signal == 4 && battery == 5) {
            snapshot(1);
            phase = 3;
            System.out.println("icons 4 5");
            tickerAt = ticker.getOffset();
            snapshot(2);
        } else if (phase == 3 && ticker.getOffset() != tickerAt) {
            snapshot(3);
            phase = 4;
            System.out.println("ticker moved");
            notifyDestroyed();
        }
    }

    protected void destroyApp(boolean unconditional) {
    }
}
