package files;


import org.kwis.msp.io.File;
import org.kwis.msp.io.FileSystem;

// Program A of the descriptor test: holds a file of its own while program B (a Holder)
// runs, counts the host descriptors of the handset's files while B holds its own and after
// B has ended.
public class Descriptors {
    static native int handsetFds();

    public static void main(String[] args) throws Exception {
        File own = new File("own", File.WRITE_TRUNC);
        int before = handsetFds();
        int slot = Launch.start(Launch.archive(args[0]), "files.Holder", "");
        while (!FileSystem.exists("files/held")) {
            Thread.sleep(2);
        }
        System.out.println("B holds " + (handsetFds() - before));
        FileSystem.remove("files/held");
        Launch.waitForEnd(slot);
        System.out.println("after B ended " + (handsetFds() - before) + " (slot " + slot + ")");
        own.close();
        System.exit(0);
    }
}
