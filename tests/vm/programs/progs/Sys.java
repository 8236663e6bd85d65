package progs;

// The system program: fills the table, refuses a fifth program, then stops program 2.
public class Sys {
    public static void main(String[] args) throws InterruptedException {
        System.out.println("slot " + Host.start("/W/apps/a/progs.jar", "progs.Worker", "spawn"));
        while (Host.programCount() < 3) {
            Thread.sleep(5);
        }
        System.out.println("programs " + Host.programCount());
        System.out.println("slot " + Host.start("/W/apps/c/progs.jar", "progs.Worker", "c"));
        System.out.println("fifth " + Host.start("/W/apps/c/progs.jar", "progs.Worker", "e"));
        Thread.sleep(50);
        Host.exit(2);
        Host.exit(3);
        System.out.println("pending " + Host.stopPending());
        Host.stopEnd();
        System.out.println("pending " + Host.stopPending() + ", programs " + Host.programCount());
        System.out.println(Host.notices());
    }
}
