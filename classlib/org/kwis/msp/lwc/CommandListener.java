package org.kwis.msp.lwc;

// Told when a soft key fires a command shown by a command bar.
public interface CommandListener extends EventListener {
    void commandAction(Command command, Component source);
}
