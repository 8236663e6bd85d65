import java.util.*;

// The calendar classes of classlib, renamed into package tst.util, against the JDK's on
// random times: every field, field arithmetic, lenient sets, Date's texts.
public class CalendarVsJdk {
    static int fails = 0;
    static void check(String what, long a, long b) {
        if (a != b) {
            if (fails++ < 40) System.out.println("MISMATCH " + what + " jdk=" + a + " ours=" + b);
        }
    }
    public static void main(String[] args) {
        String[] zones = {"GMT",
                          "Asia/Seoul",
                          "America/Los_Angeles",
                          "Europe/London",
                          "Australia/Sydney",
                          "Europe/Paris",
                          "America/New_York",
                          "GMT+09:00",
                          "GMT-05:30"};
        Random r = new Random(42);
        for (String z : zones) {
            TimeZone jz = TimeZone.getTimeZone(z);
            tst.util.TimeZone oz = tst.util.TimeZone.getTimeZone(z);
            check(z + " raw", jz.getRawOffset(), oz.getRawOffset());
            check(z + " useDST", jz.useDaylightTime() ? 1 : 0, oz.useDaylightTime() ? 1 : 0);
            long lo = z.equals("Asia/Seoul") ? 631152000000L : 1230768000000L; // 1990 or 2009
            long hi = 4102444800000L;                                          // 2100
            for (int i = 0; i < 3000; i++) {
                long t = lo + (long)(r.nextDouble() * (hi - lo));
                if (i % 3 == 0) t = t - t % 3600000; // on hours, near transitions
                GregorianCalendar jc = new GregorianCalendar(jz);
                tst.util.GregorianCalendar oc = new tst.util.GregorianCalendar(oz);
                jc.setTimeInMillis(t);
                oc.setTimeInMillis(t);
                for (int f = 0; f < 17; f++)
                    check(z + " t=" + t + " field " + f, jc.get(f), oc.get(f));
                check(z + " offset t=" + t, jz.getOffset(t), oz.getOffset(t));
                // fields back to time
                int y = jc.get(Calendar.YEAR), mo = jc.get(Calendar.MONTH),
                    d = jc.get(Calendar.DATE);
                int h = r.nextInt(24), mi = r.nextInt(60), s = r.nextInt(60);
                jc.clear();
                oc.clear();
                jc.set(y, mo, d, h, mi, s);
                oc.set(y, mo, d, h, mi, s);
                check(z + " set " + y + "-" + mo + "-" + d + " " + h + ":" + mi,
                      jc.getTimeInMillis(), oc.getTimeInMillis());
                // add / roll
                int field =
                    new int[] {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}[r.nextInt(14)];
                int amount = r.nextInt(41) - 20;
                jc.setTimeInMillis(t);
                oc.setTimeInMillis(t);
                jc.add(field, amount);
                oc.add(field, amount);
                // Before lo the JDK's zones follow older rules than the table's.
                if (jc.getTimeInMillis() >= lo)
                    check(z + " add f" + field + " by " + amount + " t=" + t, jc.getTimeInMillis(),
                          oc.getTimeInMillis());
                jc.setTimeInMillis(t);
                oc.setTimeInMillis(t);
                int rf = new int[] {1, 2, 5, 6, 7, 9, 10, 11, 12, 13, 14, 3, 4, 8}[r.nextInt(14)];
                jc.roll(rf, amount);
                oc.roll(rf, amount);
                if (jc.getTimeInMillis() >= lo)
                    check(z + " roll f" + rf + " by " + amount + " t=" + t, jc.getTimeInMillis(),
                          oc.getTimeInMillis());
                // lenient out-of-range sets and field groups
                jc.setTimeInMillis(t);
                oc.setTimeInMillis(t);
                int sf = new int[] {2, 5, 6, 7, 8, 3, 4, 11, 12}[r.nextInt(9)];
                int v = r.nextInt(80) - 20;
                jc.set(sf, v);
                oc.set(sf, v);
                if (jc.getTimeInMillis() >= lo)
                    check(z + " lenient set f" + sf + "=" + v + " t=" + t, jc.getTimeInMillis(),
                          oc.getTimeInMillis());
                for (int a = 3; a < 9; a++)
                    check(z + " actualmax " + a + " t=" + t, jc.getActualMaximum(a),
                          oc.getActualMaximum(a));
            }
        }
        // Date.toString in the default zone
        TimeZone.setDefault(TimeZone.getTimeZone("Asia/Seoul"));
        tst.util.TimeZone.setDefault(tst.util.TimeZone.getTimeZone("Asia/Seoul"));
        for (int i = 0; i < 2000; i++) {
            long t = 631152000000L + (long)(r.nextDouble() * (4102444800000L - 631152000000L));
            String a = new Date(t).toString(), b = new tst.util.Date(t).toString();
            if (!a.equals(b) && fails++ < 60) System.out.println("DATE " + a + " | " + b);
            a = new Date(t).toGMTString();
            b = new tst.util.Date(t).toGMTString();
            if (!a.equals(b) && fails++ < 60) System.out.println("GMT " + a + " | " + b);
        }
        System.out.println("calendar mismatches: " + fails);
        System.exit(fails == 0 ? 0 : 1);
    }
}
