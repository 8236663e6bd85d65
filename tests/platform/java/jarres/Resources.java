package jarres;

import java.io.IOException;
import java.io.InputStream;

// Reads the resources that its archive's "names.txt" lists, one name a line, through
// getResourceAsStream and prints each in hex (or "null"). A name after "[" is asked of the
// class's array class.
public class Resources {
    public static void main(String[] args) throws IOException {
        Class self = new Resources().getClass();
        InputStream list = self.getResourceAsStream("names.txt");
        StringBuffer name = new StringBuffer();
        for (int c = list.read(); c >= 0; c = list.read()) {
            if (c != '\n') {
                name.append((char) c);
                continue;
            }
            String n = name.toString();
            name.setLength(0);
            InputStream in;
            if (n.startsWith("[")) {
                in = new Resources[0].getClass().getResourceAsStream(n.substring(1));
            } else {
                in = self.getResourceAsStream(n);
            }
            System.out.println(n);
            if (in == null) {
                System.out.println("null");
            } else {
                Hex.dump(in);
            }
        }
    }
}
