package cletapp;

// The system program of the unloading test: runs the Clet program as program 1, waits for it
// to end and confirms the stop.
public class Launch {
    static native int start(String path);
    static native boolean stopPending();
    static native void stopEnd();
    static native String libraryState();

    public static void main(String[] args) throws InterruptedException {
        int slot = start("/W/apps/clet/cletapp.jar");
        while (!stopPending()) {
            Thread.sleep(2);
        }
        stopEnd();
        System.out.println("started " + slot);
        System.out.println(libraryState());
    }
}
