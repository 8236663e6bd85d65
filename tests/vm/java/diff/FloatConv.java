package diff;

// float and double: conversions to and from integers at the edges, NaN and the infinities,
// comparisons, and arithmetic results seen through integer conversions.
public class FloatConv {
    static double[] doubles = {0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, 1e9, -1e9, 2147483647.0,
                               2147483648.0, -2147483648.0, -2147483649.0, 1e18, 9.3e18, -9.3e18,
                               1e300, -1e300, 4.9e-324, 1.0 / 0.0, -1.0 / 0.0, 0.0 / 0.0,
                               123456.789, -0.999999};
    static float[] floats = {0.0f, -0.0f, 0.75f, -0.75f, 3.5f, 1e10f, -1e10f, 3.4e38f,
                             1.4e-45f, 16777217.0f, 1.0f / 0.0f, -1.0f / 0.0f, 0.0f / 0.0f};

    public static void main(String[] args) {
        for (int i = 0; i < doubles.length; i++) {
            double d = doubles[i];
            System.out.println("d " + i + " i=" + (int) d + " l=" + (long) d + " f2i="
                               + (int) (float) d + " nan=" + (d != d));
            System.out.println("  x1000 " + (long) (d * 1000) + " /3 " + (long) (d / 3 * 1e6)
                               + " rem " + (long) ((d % 7.25) * 1000) + " neg " + (long) -d);
            for (int j = 0; j < doubles.length; j++) {
                double e = doubles[j];
                System.out.println("  cmp " + j + " " + (d < e) + (d <= e) + (d == e) + (d > e)
                                   + (d >= e) + (d != e));
            }
        }
        for (int i = 0; i < floats.length; i++) {
            float f = floats[i];
            System.out.println("f " + i + " i=" + (int) f + " l=" + (long) f + " d2l="
                               + (long) (double) f + " x100 " + (int) (f * 100) + " rem "
                               + (int) ((f % 2.5f) * 100));
            for (int j = 0; j < floats.length; j++) {
                float g = floats[j];
                System.out.println("  cmp " + j + " " + (f < g) + (f <= g) + (f == g) + (f > g));
            }
        }
        int[] ints = {0, 1, -1, 16777217, 0x7FFFFFFF, 0x80000000, 33554435};
        for (int i = 0; i < ints.length; i++) {
            float f = ints[i];
            double d = ints[i];
            System.out.println("i " + ints[i] + " f=" + (long) f + " d=" + (long) d);
        }
        long[] longs = {0L, 1L, -1L, 9007199254740993L, 0x7FFFFFFFFFFFFFFFL, 0x8000000000000000L};
        for (int i = 0; i < longs.length; i++) {
            float f = longs[i];
            double d = longs[i];
            System.out.println("l " + longs[i] + " f=" + (long) f + " d=" + (long) d);
        }
        double acc = 0;
        for (int i = 1; i <= 100; i++) {
            acc += 1.0 / i;
        }
        System.out.println("harmonic " + (long) (acc * 1e12));
        float facc = 0;
        for (int i = 1; i <= 100; i++) {
            facc += 1.0f / i;
        }
        System.out.println("harmonic f " + (long) (facc * 1e6f));
    }
}
