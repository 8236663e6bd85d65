package net;

import com.tolven.javax.microedition.io.SocketModel;
import org.kwis.msf.io.Socket;

// A scheme of the program's own, which says when it is made.
public class Loud extends SocketModel {
    public Loud() {
        System.out.println("Loud made");
    }

    public Socket parseURI(String rest) {
        return this;
    }
}
