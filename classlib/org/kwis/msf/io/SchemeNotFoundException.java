package org.kwis.msf.io;

import java.io.IOException;

// No class serves the URI's scheme, or its connection could not be made.
public class SchemeNotFoundException extends IOException {
    public SchemeNotFoundException() {
    }

    public SchemeNotFoundException(String message) {
        super(message);
    }
}
