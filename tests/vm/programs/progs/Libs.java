package progs;

// Links one library twice, fills the table, then asks for the loaded library and a new one.
public class Libs {
    public static void main(String[] args) {
        System.out.println("library " + Host.loadLibrary("/W/apps/a/progs.jar"));
        System.out.println("again " + Host.loadLibrary("/W/apps/a/progs.jar") + ", linked "
                + Host.libraryCount());
        Host.start("/W/apps/b/progs.jar", "progs.Worker", "");
        Host.start("/W/apps/c/progs.jar", "progs.Worker", "");
        System.out.println("programs " + Host.programCount());
        System.out.println("loaded one " + Host.loadLibrary("/W/apps/a/progs.jar"));
        System.out.println("new one " + Host.loadLibrary("/W/apps/c/progs.jar"));
        Host.exit(0);
    }
}
