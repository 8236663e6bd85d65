package org.kwis.msp.lwc;

// Told when a component acts: a button pressed, a list entry or a dialog button picked. data
// is what acted (the button's label, the list item, the dialog button's label; null when a
// dialog's display time ran out).
public interface ActionListener extends EventListener {
    void action(Component source, Object data);
}
