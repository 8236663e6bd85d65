// main returns: the process's status is 0.
public class Returns {
    public static void main(String[] args) {
        System.out.println("main returns");
    }
}
