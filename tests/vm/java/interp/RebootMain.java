package interp;

import org.kwis.msf.core.Shared;

// Shared is an image class with a static initialiser: every boot gives it fresh statics.
public class RebootMain {
    public static void main(String[] args) throws Exception {
        System.out.println("shared " + (Shared.shBuf == null ? -1 : Shared.shBuf.length));
        Shared.shBuf = null;
        System.out.println("cleared " + (Shared.shBuf == null));
        System.out.println("waiting");
        Thread.sleep(20000);
        System.out.println("not rebooted");
    }
}
