package interp;

public class Arguments {
    public static void main(String[] args) {
        System.out.println(args.length + " arguments, the last " + args[args.length - 1]);
    }
}
