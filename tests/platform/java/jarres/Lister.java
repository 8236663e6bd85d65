package jarres;

import java.io.ByteArrayInputStream;
import java.io.IOException;

// Lists each archive its arguments name and prints every listed member in hex, and the size
// of "res/notes.txt", through the archive natives that the test binds.
public class Lister {
    static native String[] getJarList(String archive);

    static native byte[] getResource(String archive, String member);

    public static void main(String[] args) throws IOException {
        for (int i = 0; i < args.length; i++) {
            String[] names = getJarList(args[i]);
            System.out.println(args[i] + (names == null ? " null" : " " + names.length));
            for (int j = 0; names != null && j < names.length; j++) {
                System.out.println(names[j]);
                byte[] bytes = getResource(args[i], names[j]);
                if (bytes == null) {
                    System.out.println("null");
                } else {
                    Hex.dump(new ByteArrayInputStream(bytes));
                }
            }
            byte[] notes = getResource(args[i], "res/notes.txt");
            System.out.println("notes " + (notes == null ? "null" : String.valueOf(notes.length)));
        }
    }
}
