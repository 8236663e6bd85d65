package org.kwis.msp.lwc;

// A command a command bar shows over a soft key.
public class Command {
    private final String label;
    private final int id;

    public Command(String label) {
        this(label, 0);
    }

    public Command(String label, int id) {
        if (label == null) {
            throw new NullPointerException("label is null");
        }
        this.label = label;
        this.id = id;
    }

    public String getLabel() {
        return label;
    }

    public int getId() {
        return id;
    }
}
