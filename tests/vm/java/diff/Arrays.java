package diff;

// Arrays: every element type, defaults, multi-dimensional shapes, bounds and store checks.
public class Arrays {
    public static void main(String[] args) {
        boolean[] z = new boolean[3];
        byte[] b = new byte[3];
        char[] c = new char[3];
        short[] s = new short[3];
        int[] i = new int[3];
        long[] l = new long[3];
        float[] f = new float[3];
        double[] d = new double[3];
        Object[] o = new Object[3];
        z[1] = true;
        b[1] = (byte) 200;
        c[1] = (char) -1;
        s[1] = (short) 40000;
        i[1] = -7;
        l[1] = 0x123456789ABCDEFL;
        f[1] = 2.5f;
        d[1] = -4.25;
        o[1] = "x";
        for (int k = 0; k < 3; k++) {
            System.out.println(k + " " + z[k] + " " + b[k] + " " + (int) c[k] + " " + s[k] + " "
                               + i[k] + " " + l[k] + " " + (int) (f[k] * 4) + " "
                               + (int) (d[k] * 4) + " " + (o[k] == null));
        }
        int[][] grid = new int[3][4];
        for (int r = 0; r < 3; r++) {
            for (int k = 0; k < 4; k++) {
                grid[r][k] = r * 10 + k;
            }
        }
        System.out.println("grid " + grid.length + " " + grid[2].length + " " + grid[2][3]);
        int[][][] partial = new int[2][3][];
        System.out.println("partial " + partial.length + " " + partial[1].length + " "
                           + (partial[1][2] == null));
        long[][] jag = new long[3][];
        for (int r = 0; r < 3; r++) {
            jag[r] = new long[r + 1];
            jag[r][r] = r * 1000000000000L;
        }
        System.out.println("jag " + jag[2].length + " " + jag[2][2]);
        String[][] names = new String[2][2];
        names[1][0] = "n";
        System.out.println("names " + names[1][0] + names[0][1]);
        Object[] objs = new String[2];
        try {
            objs[0] = "ok";
            objs[1] = new Integer3();
            System.out.println("stored");
        } catch (ArrayStoreException e) {
            System.out.println("store error " + objs[0]);
        }
        Object[][] deep = new Object[2][];
        deep[0] = new String[1];
        deep[1] = new Integer3[1];
        try {
            deep[1][0] = "s";
        } catch (ArrayStoreException e) {
            System.out.println("inner store error");
        }
        Object obj = grid;
        System.out.println("instanceof " + (obj instanceof int[][]) + (obj instanceof Object[])
                           + (obj instanceof Object) + ((Object) i instanceof Object[]));
        int[] probes = {-1, 3, 0x7FFFFFFF, 0x80000000};
        for (int k = 0; k < probes.length; k++) {
            try {
                i[probes[k]] = 1;
                System.out.println("stored at " + probes[k]);
            } catch (ArrayIndexOutOfBoundsException e) {
                System.out.println("bounds " + probes[k]);
            }
        }
        try {
            int[] neg = new int[-1];
            System.out.println("negative " + neg.length);
        } catch (NegativeArraySizeException e) {
            System.out.println("negative size");
        }
        try {
            Object[][] neg = new Object[2][-3];
            System.out.println("negative " + neg.length);
        } catch (NegativeArraySizeException e) {
            System.out.println("negative inner size");
        }
        int[] none = null;
        try {
            System.out.println(none.length);
        } catch (NullPointerException e) {
            System.out.println("null length");
        }
        try {
            none[0] = 1;
        } catch (NullPointerException e) {
            System.out.println("null store");
        }
        char[] text = {'h', 'i'};
        System.out.println(new String(text) + " " + String.valueOf(text, 1, 1));
        int sum = 0;
        int[] big = new int[1000];
        for (int k = 0; k < big.length; k++) {
            big[k] = k * k;
        }
        for (int k = 0; k < big.length; k += 7) {
            sum += big[k];
        }
        System.out.println("sum " + sum);
    }
}

class Integer3 {
}
