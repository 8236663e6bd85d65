package org.kwis.msp.lwc;

// Gets the keys of a shell before any of its components: popups and dialogs while they are
// shown. true consumes the key.
public interface GrabKeyListener {
    boolean grabKeyNotify(int type, int key);
}
