package net;

import com.tolven.javax.microedition.io.SocketModel;

// A program's own class named like a scheme of the image.
public class events extends SocketModel {
    public events() {
        System.out.println("own events made");
    }
}
