package net;

// No scheme: a class that a URI must never make.
public class Plain {
    public Plain() {
        System.out.println("Plain made");
    }
}
