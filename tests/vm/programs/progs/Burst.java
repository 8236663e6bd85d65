package progs;

// Waits, blocked, for a burst of notifications from a host thread.
public class Burst {
    public static void main(String[] args) {
        System.out.println("burst ready");
        Host.awaitEvents(20);
        System.out.println(Host.eventsSeen());
    }
}
