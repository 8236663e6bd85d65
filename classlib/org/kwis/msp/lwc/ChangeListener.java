package org.kwis.msp.lwc;

// Told when the state of a component changed through the user: value is the new state (a
// Boolean for a checkbox, an Integer index for a list or combo, the text as a String, the
// date as a java.util.Date).
public interface ChangeListener extends EventListener {
    void changed(Component source, Object value);
}
