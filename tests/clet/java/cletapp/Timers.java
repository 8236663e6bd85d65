package cletapp;

// Sets Clet timers through the applet table and sleeps past their time.
public class Timers {
    public static void main(String[] args) throws InterruptedException {
        System.out.println("set again " + Natives.startTimers(5, 77));
        Thread.sleep(60);
        System.out.println("slept");
    }
}
