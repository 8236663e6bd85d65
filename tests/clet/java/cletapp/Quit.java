package cletapp;

import org.kwis.msp.lcdui.Jlet;

// A Clet's Jlet that ends its program from C.
public class Quit extends Jlet {
    protected void startApp(String[] args) {
        System.out.println("quitting");
        Natives.exit(3);
        System.out.println("still here after the exit");
    }

    protected void destroyApp(boolean unconditional) {}
}
