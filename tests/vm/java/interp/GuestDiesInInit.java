package interp;

public class GuestDiesInInit {
    public static void main(String[] args) {
        System.out.println("guest starts");
        System.out.println("guest value " + GuestInit.value);
    }
}
