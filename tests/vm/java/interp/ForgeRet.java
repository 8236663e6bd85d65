package interp;

// Compiled with finally as a subroutine; the test makes its ret take the int argument as
// the return address.
public class ForgeRet {
    static int viaFinally(int x) {
        int y = x;
        try {
            y++;
        } finally {
            y += 2;
        }
        return y;
    }

    public static void main(String[] args) {
        for (int i = 0; i < 2; i++) {
            try {
                System.out.println("ret -> " + viaFinally(i == 0 ? 1 : 23));
            } catch (Throwable t) {
                String name = t.getClass().getName();
                System.out.println("ret -> " + name.substring(name.lastIndexOf('.') + 1));
            }
        }
    }
}
