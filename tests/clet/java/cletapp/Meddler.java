package cletapp;

import org.kwis.msp.lcdui.Jlet;

// A second program whose Clet is handed another program's frame buffer, image, list and
// canvas (args 1 to 4) and uses them every way it can.
public class Meddler extends Jlet {
    static native String meddle(int fb, int image, int list, int canvas);

    protected void startApp(String[] args) {
        System.out.println("meddler: " + meddle(Integer.parseInt(args[1]), Integer.parseInt(args[2]),
                                                Integer.parseInt(args[3]),
                                                Integer.parseInt(args[4])));
        notifyDestroyed();
    }

    protected void destroyApp(boolean unconditional) {}
}
