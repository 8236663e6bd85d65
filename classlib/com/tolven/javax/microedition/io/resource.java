package com.tolven.javax.microedition.io;

// Members of the archives the calling program sees, and the built-in images.
public class resource {
    public resource() {
    }

    // The member's bytes, or null when no archive holds it or it cannot be read.
    public static synchronized native byte[] getResource(String name);
}
