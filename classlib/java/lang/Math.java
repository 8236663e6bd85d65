package java.lang;

import java.util.Random;

public final class Math {
    public static final double E = 2.7182818284590452354;
    public static final double PI = 3.14159265358979323846;

    private static final long negativeZeroDoubleBits = 0x8000000000000000L;
    private static final int negativeZeroFloatBits = 0x80000000;

    private static Random randomNumberGenerator;

    private Math() {
    }

    public static native double ceil(double a);

    public static native double floor(double a);

    // Correctly rounded, digit by digit over the significand.
    public static double sqrt(double a) {
        if (a != a || a < 0) {
            return Double.NaN;
        }
        if (a == 0 || a == Double.POSITIVE_INFINITY) {
            return a;
        }
        long bits = Double.doubleToLongBits(a);
        int exponent = (int) (bits >>> 52) - 1075;
        long m = bits & 0x000fffffffffffffL;
        if ((bits >>> 52) == 0) {
            exponent++;
            while (m < 0x0010000000000000L) {
                m <<= 1;
                exponent--;
            }
        } else {
            m |= 0x0010000000000000L;
        }
        // a = m * 2^exponent with m in [2^52, 2^53); make the exponent even.
        if ((exponent & 1) != 0) {
            m <<= 1;
            exponent--;
        }
        // q = floor(sqrt(m * 2^52)), taking the radicand two bits at a time from the top.
        long q = 0;
        long r = 0;
        for (int i = 53; i >= 0; i--) {
            int bit = 2 * i - 52;
            long pair = bit >= 0 ? (m >>> bit) & 3 : 0;
            r = (r << 2) | pair;
            long t = (q << 2) | 1;
            q <<= 1;
            if (r >= t) {
                r -= t;
                q |= 1;
            }
        }
        // The remainder tells whether the root lies above q + 1/2.
        if (r > q) {
            q++;
        }
        int resultExponent = (exponent - 52) / 2 + 52;
        if (q == 0x0020000000000000L) {
            q >>= 1;
            resultExponent++;
        }
        return Double.longBitsToDouble(((long) (resultExponent + 1023) << 52)
                                       | (q & 0x000fffffffffffffL));
    }

    public static double rint(double a) {
        double twoToThe52 = 4503599627370496.0;
        boolean negative = Double.doubleToLongBits(a) < 0;
        a = abs(a);
        if (a < twoToThe52) {
            a = (twoToThe52 + a) - twoToThe52;
        }
        return negative ? -a : a;
    }

    public static int round(float a) {
        int intBits = Float.floatToIntBits(a);
        int biasedExp = (intBits & 0x7f800000) >> 23;
        int shift = (24 - 2 + 127) - biasedExp;
        if ((shift & -32) == 0) {
            int r = (intBits & 0x007fffff) | 0x00800000;
            if (intBits < 0) {
                r = -r;
            }
            return ((r >> shift) + 1) >> 1;
        }
        return (int) a;
    }

    public static long round(double a) {
        long longBits = Double.doubleToLongBits(a);
        long biasedExp = (longBits & 0x7ff0000000000000L) >> 52;
        long shift = (53 - 2 + 1023) - biasedExp;
        if ((shift & -64) == 0) {
            long r = (longBits & 0x000fffffffffffffL) | 0x0010000000000000L;
            if (longBits < 0) {
                r = -r;
            }
            return ((r >> (int) shift) + 1) >> 1;
        }
        return (long) a;
    }

    public static synchronized double random() {
        if (randomNumberGenerator == null) {
            randomNumberGenerator = new Random();
        }
        return randomNumberGenerator.nextDouble();
    }

    public static double toRadians(double angdeg) {
        return angdeg / 180.0 * PI;
    }

    public static double toDegrees(double angrad) {
        return angrad * 180.0 / PI;
    }

    public static int abs(int a) {
        return a < 0 ? -a : a;
    }

    public static long abs(long a) {
        return a < 0 ? -a : a;
    }

    public static float abs(float a) {
        return a <= 0.0f ? 0.0f - a : a;
    }

    public static double abs(double a) {
        return a <= 0.0d ? 0.0d - a : a;
    }

    public static int max(int a, int b) {
        return a >= b ? a : b;
    }

    public static long max(long a, long b) {
        return a >= b ? a : b;
    }

    public static float max(float a, float b) {
        if (a != a) {
            return a;
        }
        if (a == 0.0f && b == 0.0f && Float.floatToIntBits(a) == negativeZeroFloatBits) {
            return b;
        }
        return a >= b ? a : b;
    }

    public static double max(double a, double b) {
        if (a != a) {
            return a;
        }
        if (a == 0.0d && b == 0.0d && Double.doubleToLongBits(a) == negativeZeroDoubleBits) {
            return b;
        }
        return a >= b ? a : b;
    }

    public static int min(int a, int b) {
        return a <= b ? a : b;
    }

    public static long min(long a, long b) {
        return a <= b ? a : b;
    }

    public static float min(float a, float b) {
        if (a != a) {
            return a;
        }
        if (a == 0.0f && b == 0.0f && Float.floatToIntBits(b) == negativeZeroFloatBits) {
            return b;
        }
        return a <= b ? a : b;
    }

    public static double min(double a, double b) {
        if (a != a) {
            return a;
        }
        if (a == 0.0d && b == 0.0d && Double.doubleToLongBits(b) == negativeZeroDoubleBits) {
            return b;
        }
        return a <= b ? a : b;
    }
}
