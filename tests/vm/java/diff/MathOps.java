package diff;

// Math and the bit conversions of Float and Double; values are printed as their bits, since
// the handset's Double.toString has a form of its own.
public class MathOps {
    static String bits(double d) {
        return Long.toHexString(Double.doubleToLongBits(d));
    }

    static String bits(float f) {
        return Integer.toHexString(Float.floatToIntBits(f));
    }

    public static void main(String[] args) {
        double[] ds = {0.0, -0.0, 0.5, -0.5, 1.5, 2.5, -2.5, 0.49999999999999994, 1e300, -1e-300,
                       Double.NaN, Double.POSITIVE_INFINITY, Double.NEGATIVE_INFINITY,
                       Double.MIN_VALUE, Double.MAX_VALUE, 2.0, 10.0, 123456.789, -7.25, 1e16};
        for (int i = 0; i < ds.length; i++) {
            double d = ds[i];
            System.out.println(bits(d) + " ceil " + bits(Math.ceil(d)) + " floor "
                               + bits(Math.floor(d)) + " sqrt " + bits(Math.sqrt(d)) + " rint "
                               + bits(Math.rint(d)) + " round " + Math.round(d) + " "
                               + Math.round((float) d) + " abs " + bits(Math.abs(d)) + " "
                               + bits(Math.abs((float) d)) + " nan " + Double.isNaN(d) + " inf "
                               + Double.isInfinite(d));
            for (int j = 0; j < ds.length; j += 3) {
                double e = ds[j];
                System.out.println("  max " + bits(Math.max(d, e)) + " min " + bits(Math.min(d, e))
                                   + " maxf " + bits(Math.max((float) d, (float) e)) + " minf "
                                   + bits(Math.min((float) d, (float) e)) + " cmp "
                                   + new Double(d).compareTo(new Double(e)) + " eq "
                                   + new Double(d).equals(new Double(e)));
            }
        }
        System.out.println("int " + Math.abs(-5) + " " + Math.abs(Integer.MIN_VALUE) + " "
                           + Math.max(3, -4) + " " + Math.min(3L, -4L) + " " + Math.abs(-9L));
        System.out.println("NaN bits " + bits(Double.longBitsToDouble(0x7ff0000000000123L)) + " "
                           + bits(Float.intBitsToFloat(0x7f800123)) + " "
                           + bits(Float.intBitsToFloat(0x3F800000)));
        System.out.println("hash " + new Double(1.5).hashCode() + " " + new Float(1.5f).hashCode()
                           + " " + new Double(-0.0).equals(new Double(0.0)));
        System.out.println("convert " + new Double(3.99).intValue() + " "
                           + new Double(-1e20).longValue() + " " + new Float(1e10f).intValue()
                           + " " + new Double(300.7).byteValue());
        double acc = 0;
        for (int i = 1; i <= 1000; i++) {
            acc += Math.sqrt(i) / i;
        }
        System.out.println("sum " + bits(acc));
        System.out.println("parse " + bits(Double.parseDouble("12.5")) + " "
                           + bits(Double.parseDouble(" -0.001e3 ")) + " "
                           + bits(Float.parseFloat("3.25f")) + " "
                           + bits(Double.valueOf("1e-2").doubleValue()));
        String[] bad = {"1-2", "abc", "", "1e", "0x10"};
        for (int i = 0; i < bad.length; i++) {
            try {
                Double.parseDouble(bad[i]);
                System.out.println("parsed " + bad[i]);
            } catch (NumberFormatException e) {
                System.out.println("NFE [" + bad[i] + "]");
            }
        }
        System.out.println("pi " + bits(Math.PI) + " e " + bits(Math.E) + " deg "
                           + bits(Math.toDegrees(Math.PI)) + " rad " + bits(Math.toRadians(90)));
    }
}
