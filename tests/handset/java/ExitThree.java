// Ends with System.exit(3): the process's status is 3.
public class ExitThree {
    public static void main(String[] args) {
        System.out.println("exiting with 3");
        System.exit(3);
    }
}
