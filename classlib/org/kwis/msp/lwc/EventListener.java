package org.kwis.msp.lwc;

// What every listener of the components is: they are called on the Jlet's main thread, once
// per change, after the change.
public interface EventListener {
}
