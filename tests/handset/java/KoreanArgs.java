// The command line's UTF-8 arguments arrive as their characters: status 0 when they do.
public class KoreanArgs {
    public static void main(String[] args) {
        boolean whole = args.length == 2 && args[0].equals("\uD55C\uAE00") && args[1].equals("abc");
        StringBuffer codes = new StringBuffer();
        for (int i = 0; i < args.length; i++) {
            for (int j = 0; j < args[i].length(); j++) {
                codes.append(Integer.toHexString(args[i].charAt(j))).append(' ');
            }
            codes.append("| ");
        }
        System.out.println("arguments " + (whole ? "arrived whole" : "changed") + ": " + codes);
        System.exit(whole ? 0 : 5);
    }
}
