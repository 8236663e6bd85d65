package java.lang;

import com.tolven.javax.microedition.io.resource;
import java.io.ByteArrayInputStream;
import java.io.InputStream;

// A Class object is the virtual machine's own record of a class; it has no fields.
public final class Class {
    private Class() {
    }

    public static native Class forName(String className) throws ClassNotFoundException;

    public native Object newInstance() throws InstantiationException, IllegalAccessException;

    public native boolean isInstance(Object obj);

    public native boolean isAssignableFrom(Class cls);

    public native boolean isInterface();

    public native boolean isArray();

    public native String getName();

    // A name with a leading '/' names the member itself; any other is taken relative to the
    // class's package. Null when no archive of the program holds it.
    public InputStream getResourceAsStream(String name) {
        if (name.length() > 0 && name.charAt(0) == '/') {
            name = name.substring(1);
        } else {
            // An array class's resources are its element class's ("[[Lp.Q;" is in p).
            String className = getName();
            int dot = className.lastIndexOf('.');
            int start = 0;
            while (className.charAt(start) == '[') {
                start++;
            }
            if (start > 0 && className.charAt(start) == 'L') {
                start++;
            }
            if (dot > start) {
                name = className.substring(start, dot + 1).replace('.', '/').concat(name);
            }
        }
        byte[] bytes = resource.getResource(name);
        return bytes == null ? null : new ByteArrayInputStream(bytes);
    }

    public String toString() {
        return (isInterface() ? "interface " : "class ").concat(getName());
    }
}
