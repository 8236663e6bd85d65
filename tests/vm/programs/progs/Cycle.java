package progs;

// Starts and stops a short program again and again; the heap must end where it began.
public class Cycle {
    public static void main(String[] args) {
        // One round first: what the first start initialises for good is no leak.
        round();
        Host.markHeap();
        for (int i = 0; i < 1000; i++) {
            if (!round()) {
                System.out.println("start failed in round " + i);
                return;
            }
        }
        System.out.println(Host.heapSinceMark());
    }

    static boolean round() {
        if (Host.start("/W/apps/a/progs.jar", "progs.Quick", "") < 0) {
            return false;
        }
        while (!Host.stopPending()) {
            Thread.yield();
        }
        Host.stopEnd();
        return true;
    }
}
