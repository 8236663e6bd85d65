// The seed of vm_run_fuzz: a small program with instance and static fields of each kind, a
// loop, calls, arrays, a string constant, a monitor and an exception handler.
public class Fuzz {
    int a;
    long b;
    Object c;
    static int s;
    static String t = "seed";

    int sum(int n) {
        int r = 0;
        for (int i = 0; i < n; i++) {
            r += a * i;
            b += r;
        }
        return r;
    }

    public static void main(String[] args) {
        Fuzz f = new Fuzz();
        f.a = 3;
        f.c = t;
        s = f.sum(10);
        int[] arr = new int[4];
        arr[s & 3] = s;
        synchronized (f) {
            s += arr.length;
        }
        try {
            s += ((String) f.c).length() + arr[s];
        } catch (RuntimeException e) {
            s--;
        }
        System.out.println(t + s + f.b);
    }
}
