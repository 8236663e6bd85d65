package interp;

public class GuestEnds {
    public static void main(String[] args) {
        System.out.println("guest runs and ends");
    }
}
