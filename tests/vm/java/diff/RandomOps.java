package diff;

import java.util.Random;

// The generator's sequences for fixed seeds.
public class RandomOps {
    public static void main(String[] args) {
        long[] seeds = {0L, 42L, -1L, 123456789012345L, Long.MIN_VALUE};
        for (int s = 0; s < seeds.length; s++) {
            Random r = new Random(seeds[s]);
            StringBuffer b = new StringBuffer("seed " + seeds[s] + ":");
            for (int i = 0; i < 6; i++) {
                b.append(' ').append(r.nextInt());
            }
            b.append(" |");
            for (int i = 0; i < 6; i++) {
                b.append(' ').append(r.nextInt(1000)).append(' ').append(r.nextInt(64));
            }
            b.append(" | ").append(r.nextLong()).append(' ').append(r.nextBoolean());
            b.append(' ').append(Long.toHexString(Double.doubleToLongBits(r.nextDouble())));
            b.append(' ').append(Integer.toHexString(Float.floatToIntBits(r.nextFloat())));
            byte[] bytes = new byte[7];
            r.nextBytes(bytes);
            for (int i = 0; i < bytes.length; i++) {
                b.append(' ').append(bytes[i]);
            }
            System.out.println(b.toString());
        }
        Random r = new Random(7);
        r.setSeed(99);
        Random q = new Random(99);
        System.out.println("setSeed " + (r.nextInt() == q.nextInt()));
        int[] counts = new int[10];
        for (int i = 0; i < 10000; i++) {
            counts[r.nextInt(10)]++;
        }
        String line = "counts";
        for (int i = 0; i < 10; i++) {
            line += " " + counts[i];
        }
        System.out.println(line);
        try {
            r.nextInt(0);
        } catch (IllegalArgumentException e) {
            System.out.println("bound 0");
        }
    }
}
