package files;

import org.kwis.msp.io.File;
import org.kwis.msp.io.FileSystem;

// A Clet program that ends holding files and databases: the Clet opens them, the program
// says so with the file "held" and waits until that file is gone, then returns.
public class Holder {
    static native void hold();

    public static void main(String[] args) throws Exception {
        hold();
        new File("held", File.WRITE_TRUNC).close();
        while (FileSystem.exists("held")) {
            Thread.sleep(2);
        }
    }
}
