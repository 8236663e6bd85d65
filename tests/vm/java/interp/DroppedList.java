package interp;

// A linked list that a collection sees, then dropped: the next collection takes it all.
public class DroppedList {
    static class Node {
        Node next;
        int value;
    }

    static Node head;

    static void build(int n) {
        for (int i = 0; i < n; i++) {
            Node node = new Node();
            node.value = i;
            node.next = head;
            head = node;
        }
    }

    public static void main(String[] args) {
        Runtime rt = Runtime.getRuntime();
        rt.gc();
        long before = rt.freeMemory();
        build(5000);
        rt.gc();
        long held = rt.freeMemory();
        head = null;
        rt.gc();
        long after = rt.freeMemory();
        System.out.println("held " + (before - held > 50000));
        System.out.println("free " + before + " " + after);
    }
}
