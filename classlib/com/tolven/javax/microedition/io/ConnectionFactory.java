package com.tolven.javax.microedition.io;

import java.io.IOException;
import java.util.Enumeration;
import java.util.Vector;
import org.kwis.msf.core.Kernel;
import org.kwis.msf.io.SchemeNotFoundException;
import org.kwis.msf.io.Socket;

// Finds the class of a URI's scheme: a SocketModel named like the scheme in one of the
// packages of vec. The schemes of the image's own package are always its own; packages that
// programs add serve only the schemes it lacks (the last one that has the class wins).
public class ConnectionFactory {
    static final String BUILTIN = "com.tolven.javax.microedition.io";
    static Vector vec;
    static boolean isSerial;

    static {
        vec = new Vector();
        vec.addElement(BUILTIN);
    }

    private ConnectionFactory() {
    }

    // Serial mode: sockets and datagrams go over the serial port (":wire").
    public static void toSerial(boolean flag) {
        isSerial = flag;
        toSerial0(flag);
    }

    public static void addPath(String pkg) {
        if (pkg != null && !vec.contains(pkg)) {
            vec.addElement(pkg);
        }
    }

    public static void removePath(String pkg) {
        if (!BUILTIN.equals(pkg)) {
            vec.removeElement(pkg);
        }
    }

    public static Enumeration getAllPath() {
        return vec.elements();
    }

    public static Socket findScheme(String uri) throws IOException {
        int colon = schemeEnd(uri);
        // Programs without access bit 2 get their sockets through the billing socket.
        if (uri.startsWith("socket:") && (Kernel.getAccessLevel() & 2) == 0) {
            uri = "BillSocket" + uri.substring(colon);
        }
        return findScheme0(uri);
    }

    public static Socket findScheme0(String uri) throws IOException {
        int colon = schemeEnd(uri);
        String scheme = uri.substring(0, colon);
        String rest = uri.substring(colon + 1);
        // Letters and digits only: nothing else becomes part of a class name.
        for (int i = 0; i < scheme.length(); i++) {
            char c = scheme.charAt(i);
            if (!(c >= 'a' && c <= 'z' || c >= 'A' && c <= 'Z' || c >= '0' && c <= '9')) {
                throw new SchemeNotFoundException("not supported scheme:" + scheme);
            }
        }
        SocketModel model = instance(BUILTIN + "." + scheme);
        if (model == null) {
            for (int i = 0; i < vec.size(); i++) {
                String pkg = (String) vec.elementAt(i);
                if (!pkg.equals(BUILTIN)) {
                    SocketModel found = instance(pkg + "." + scheme);
                    if (found != null) {
                        model = found;
                    }
                }
            }
        }
        if (model == null) {
            throw new SchemeNotFoundException("not supported scheme:" + scheme);
        }
        if (isSerial && (scheme.equals("socket") || scheme.equals("datagram"))
            && !rest.endsWith(":wire")) {
            rest = rest + ":wire";
        }
        return model.parseURI(rest);
    }

    private static int schemeEnd(String uri) {
        if (uri == null) {
            throw new IllegalArgumentException("bad URI");
        }
        int colon = uri.indexOf(':');
        if (colon < 0) {
            throw new IllegalArgumentException("bad URI: ':' expected after scheme");
        }
        if (colon == 0) {
            throw new IllegalArgumentException("bad URI: no scheme specified");
        }
        return colon;
    }

    // A new scheme object of the class, or null; a class that is no SocketModel is never made.
    private static SocketModel instance(String name) {
        try {
            Class cls = Class.forName(name);
            if (!Class.forName(BUILTIN + ".SocketModel").isAssignableFrom(cls)) {
                return null;
            }
            return (SocketModel) cls.newInstance();
        } catch (Throwable e) {
            return null;
        }
    }

    private static native void toSerial0(boolean flag);
}
