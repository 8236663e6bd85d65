package progs;

// A program that runs until it is stopped; "spawn" starts one more program first.
public class Worker {
    public static void main(String[] args) throws InterruptedException {
        if (args.length > 0 && args[0].equals("spawn")) {
            Host.start("/W/apps/b/progs.jar", "progs.Worker", "b");
        }
        while (true) {
            Thread.sleep(10);
        }
    }
}
