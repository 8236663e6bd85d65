package diff;

import java.util.Calendar;
import java.util.Date;
import java.util.GregorianCalendar;
import java.util.SimpleTimeZone;
import java.util.TimeZone;

// Calendar fields, field arithmetic and time zones, in zones and at times where the zone
// rules have not changed since.
public class CalendarOps {
    static String fields(Calendar c) {
        StringBuffer b = new StringBuffer();
        for (int f = 0; f < Calendar.FIELD_COUNT; f++) {
            b.append(c.get(f)).append(f == Calendar.FIELD_COUNT - 1 ? "" : ",");
        }
        return b.toString();
    }

    public static void main(String[] args) {
        String[] zones = {"GMT", "Asia/Seoul", "America/Los_Angeles", "Europe/London",
                          "Australia/Sydney", "GMT+05:30", "GMT-0800", "Nowhere/City"};
        long[] times = {1230768000000L, 1236506400000L, 1236510000000L, 1257066000000L,
                        1257069600000L, 1293839999999L, 1325376000000L, 1330473600000L,
                        1451606400000L, 1700000000000L, 2000000000000L, 4102444800000L};
        for (int z = 0; z < zones.length; z++) {
            TimeZone zone = TimeZone.getTimeZone(zones[z]);
            System.out.println(zones[z] + " id " + zone.getID() + " raw " + zone.getRawOffset()
                               + " dst " + zone.useDaylightTime());
            Calendar c = Calendar.getInstance(zone);
            for (int i = 0; i < times.length; i++) {
                c.setTime(new Date(times[i]));
                System.out.println("  " + times[i] + " " + fields(c) + " "
                                   + zone.inDaylightTime(new Date(times[i])) + " "
                                   + zone.getOffset(times[i]));
            }
        }
        TimeZone la = TimeZone.getTimeZone("America/Los_Angeles");
        GregorianCalendar g = new GregorianCalendar(la);
        g.clear();
        g.set(2012, Calendar.JANUARY, 31, 10, 30, 15);
        System.out.println("set " + g.getTime().getTime() + " " + fields(g));
        int[] addFields = {Calendar.MONTH, Calendar.DATE, Calendar.YEAR, Calendar.HOUR_OF_DAY,
                           Calendar.WEEK_OF_YEAR, Calendar.MINUTE, Calendar.DAY_OF_YEAR,
                           Calendar.AM_PM, Calendar.SECOND, Calendar.MILLISECOND};
        for (int i = 0; i < addFields.length; i++) {
            for (int amount = -40; amount <= 40; amount += 13) {
                Calendar c = (Calendar) g.clone();
                c.add(addFields[i], amount);
                Calendar r = (Calendar) g.clone();
                r.roll(addFields[i], amount);
                System.out.println("add " + addFields[i] + " " + amount + " "
                                   + c.getTime().getTime() + " roll " + r.getTime().getTime());
            }
        }
        int[] rollFields = {Calendar.DAY_OF_WEEK, Calendar.WEEK_OF_MONTH,
                            Calendar.DAY_OF_WEEK_IN_MONTH, Calendar.HOUR, Calendar.DAY_OF_MONTH};
        for (int i = 0; i < rollFields.length; i++) {
            for (int amount = -9; amount <= 9; amount += 4) {
                Calendar r = (Calendar) g.clone();
                r.roll(rollFields[i], amount);
                System.out.println("roll " + rollFields[i] + " " + amount + " " + fields(r));
            }
        }
        // Lenient field values and the order in which fields were set.
        Calendar c = new GregorianCalendar(TimeZone.getTimeZone("Asia/Seoul"));
        c.clear();
        c.set(2020, 13, 35);
        System.out.println("lenient " + fields(c));
        c.set(Calendar.DAY_OF_YEAR, 400);
        System.out.println("doy " + fields(c));
        c.set(Calendar.WEEK_OF_YEAR, 10);
        c.set(Calendar.DAY_OF_WEEK, Calendar.FRIDAY);
        System.out.println("woy " + fields(c));
        c.set(Calendar.DAY_OF_WEEK_IN_MONTH, -1);
        c.set(Calendar.DAY_OF_WEEK, Calendar.SUNDAY);
        System.out.println("dowim " + fields(c));
        c.set(Calendar.HOUR, 5);
        c.set(Calendar.AM_PM, Calendar.PM);
        System.out.println("hour " + fields(c));
        c.setFirstDayOfWeek(Calendar.MONDAY);
        c.setMinimalDaysInFirstWeek(4);
        c.setTime(new Date(1609459200000L));
        System.out.println("iso weeks " + fields(c) + " max " + c.getActualMaximum(Calendar.WEEK_OF_YEAR));
        for (int m = 0; m < 12; m++) {
            Calendar d = new GregorianCalendar(TimeZone.getTimeZone("GMT"));
            d.clear();
            d.set(2024, m, 1);
            System.out.println("month " + m + " " + d.getActualMaximum(Calendar.DAY_OF_MONTH) + " "
                               + d.getActualMaximum(Calendar.WEEK_OF_MONTH) + " "
                               + d.getActualMaximum(Calendar.DAY_OF_YEAR) + " "
                               + d.getActualMaximum(Calendar.DAY_OF_WEEK_IN_MONTH));
        }
        Calendar strict = new GregorianCalendar(TimeZone.getTimeZone("GMT"));
        strict.setLenient(false);
        strict.clear();
        strict.set(2021, Calendar.FEBRUARY, 30);
        try {
            strict.getTime();
            System.out.println("strict accepted");
        } catch (IllegalArgumentException e) {
            System.out.println("strict refused");
        }
        GregorianCalendar old = new GregorianCalendar(TimeZone.getTimeZone("GMT"));
        old.clear();
        old.set(1582, Calendar.OCTOBER, 4);
        old.add(Calendar.DATE, 1);
        System.out.println("cutover " + fields(old) + " " + old.isLeapYear(1500) + " "
                           + old.isLeapYear(1900) + " " + old.isLeapYear(2000));
        old.set(-500, Calendar.MARCH, 1);
        System.out.println("bc " + fields(old) + " " + old.getTime().getTime());
        SimpleTimeZone custom = new SimpleTimeZone(3600000, "Custom", Calendar.APRIL, 1,
                                                   -Calendar.SUNDAY, 7200000, Calendar.OCTOBER,
                                                   -1, Calendar.SUNDAY, 7200000);
        Calendar cc = new GregorianCalendar(custom);
        for (int i = 0; i < times.length; i++) {
            cc.setTime(new Date(times[i]));
            System.out.println("custom " + fields(cc));
        }
        System.out.println("offset " + custom.getOffset(GregorianCalendar.AD, 2015, Calendar.JULY,
                                                       1, Calendar.WEDNESDAY, 0)
                           + " " + custom.getOffset(GregorianCalendar.AD, 2015, Calendar.JANUARY,
                                                    1, Calendar.THURSDAY, 0)
                           + " rules " + custom.hasSameRules(custom.clone() instanceof TimeZone
                                                             ? (TimeZone) custom.clone() : null));
        System.out.println("before " + g.before(c) + " after " + g.after(c) + " equals "
                           + g.equals(g.clone()));
    }
}
