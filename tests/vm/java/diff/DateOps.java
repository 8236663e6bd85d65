package diff;

import java.util.Date;
import java.util.TimeZone;

// Date's texts and its calendar accessors in the default zone (Asia/Seoul for both runs).
public class DateOps {
    public static void main(String[] args) {
        long[] times = {0L, 1L, 86399999L, 951782400000L, 1234567890123L, 1700000000000L,
                        -1000L, 2147483647000L, 4102444800000L, 1709208000000L};
        for (int i = 0; i < times.length; i++) {
            Date d = new Date(times[i]);
            System.out.println(times[i] + " " + d + " | " + d.toGMTString() + " | "
                               + d.getYear() + " " + d.getMonth() + " " + d.getDate() + " "
                               + d.getDay() + " " + d.getHours() + " " + d.getMinutes() + " "
                               + d.getSeconds() + " " + d.getTimezoneOffset() + " "
                               + d.hashCode());
        }
        Date a = new Date(1000L);
        Date b = new Date(2000L);
        System.out.println("order " + a.before(b) + " " + a.after(b) + " " + a.compareTo(b) + " "
                           + b.compareTo(a) + " " + a.compareTo(new Date(1000L)) + " "
                           + a.equals(new Date(1000L)) + " " + a.equals(b));
        Date made = new Date(120, 1, 29, 13, 45, 30);
        System.out.println("made " + made.getTime() + " " + made);
        made.setMonth(13);
        made.setHours(25);
        System.out.println("moved " + made.getTime() + " " + made);
        System.out.println("utc " + Date.UTC(100, 0, 1, 0, 0, 0));
        System.out.println("zone " + TimeZone.getDefault().getID());
        Date now = new Date();
        long t = System.currentTimeMillis();
        System.out.println("now " + (Math.abs(t - now.getTime()) < 10000));
    }
}
