package interp;

public class Hello {
    public static void main(String[] args) {
        System.out.println("hello from " + args.length + " arguments");
        for (int i = 0; i < args.length; i++) {
            System.out.println("arg " + args[i]);
        }
    }
}
