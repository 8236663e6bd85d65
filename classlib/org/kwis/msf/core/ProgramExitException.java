package org.kwis.msf.core;

public class ProgramExitException extends Error {
    public ProgramExitException() {
        super();
    }

    public ProgramExitException(String s) {
        super(s);
    }
}
