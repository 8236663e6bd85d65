package org.kwis.msf.io;

import com.tolven.javax.microedition.io.ConnectionFactory;
import java.io.IOException;

// Opens the connection a URI names ("scheme:rest") through the class of its scheme.
public class URL {
    private URL() {
    }

    public static Socket find(String uri) throws IOException {
        try {
            return ConnectionFactory.findScheme(uri);
        } catch (IOException e) {
            throw new SchemeNotFoundException("can't find socket for " + uri);
        }
    }
}
