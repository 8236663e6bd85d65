package cletapp;

public class Main {
    public static void main(String[] args) throws InterruptedException {
        System.out.println(Natives.flavour());
        System.out.println("add " + Natives.add(40, 2));
        System.out.println("twice " + Natives.twice(21) + " " + Natives.twice(1L << 40));
        System.out.println(new Natives().greet("clet"));
        System.out.println("sum " + Natives.sum(new int[] {1, 2, 3, 4}));
        System.out.println("odd " + Odd_Name$Inner.do_it$now());
        try {
            Natives.fail("from C");
            System.out.println("not thrown");
        } catch (IllegalArgumentException e) {
            System.out.println("caught " + e.getMessage());
        }
        try {
            Natives.missing();
        } catch (Error e) {
            System.out.println("missing throws Error");
        }
        // "wait": stay until the VM is re-booted or left.
        if (args.length > 0) {
            while (true) {
                Thread.sleep(10);
            }
        }
    }
}
