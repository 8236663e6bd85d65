package threads;

// System.exit ends the program, its other threads with it.
public class Exit {
    public static void main(String[] args) throws Exception {
        Thread other = new Thread() {
            public void run() {
                try {
                    Thread.sleep(10000);
                } catch (InterruptedException e) {
                }
                System.out.println("other thread survived");
            }
        };
        other.start();
        Thread joined = new Thread() {
            public void run() {
                System.out.println("short thread ran");
            }
        };
        joined.start();
        joined.join();
        System.out.println("joined " + joined.isAlive());
        System.out.println("exiting");
        System.exit(Integer.parseInt(args[0]));
        System.out.println("after exit");
    }
}
