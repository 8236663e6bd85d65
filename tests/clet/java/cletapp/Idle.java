package cletapp;

// Does nothing: the table tests run on the VM thread before it starts.
public class Idle {
    public static void main(String[] args) {
    }
}
