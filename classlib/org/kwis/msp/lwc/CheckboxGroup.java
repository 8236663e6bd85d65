package org.kwis.msp.lwc;

// Checkboxes of which at most one is on: turning one on turns the one that was on off.
public class CheckboxGroup {
    CheckboxComponent selected;

    public CheckboxGroup() {
    }

    public CheckboxComponent getSelectedCheckbox() {
        return selected;
    }

    // Turns c on and the one that was on off (null: none on); no listener is told.
    public void setSelectedCheckbox(CheckboxComponent c) {
        if (c != null && c.getCheckboxGroup() != this) {
            throw new IllegalArgumentException("checkbox is not in the group");
        }
        CheckboxComponent old = selected;
        selected = c;
        if (old != null && old != c) {
            old.stateSet(false);
        }
        if (c != null) {
            c.stateSet(true);
        }
    }
}
