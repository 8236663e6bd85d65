package java.util;

import com.tolven.dateformat.DateFormat;

// A point in time in milliseconds since 1970-01-01T00:00:00Z. The calendar accessors of the
// JDK 1.0 API work in the default time zone.
public class Date {
    private long fastTime;

    public Date() {
        this(System.currentTimeMillis());
    }

    public Date(long date) {
        fastTime = date;
    }

    public Date(int year, int month, int date) {
        this(year, month, date, 0, 0, 0);
    }

    public Date(int year, int month, int date, int hrs, int min) {
        this(year, month, date, hrs, min, 0);
    }

    public Date(int year, int month, int date, int hrs, int min, int sec) {
        Calendar c = new GregorianCalendar();
        c.clear();
        c.set(1900 + year, month, date, hrs, min, sec);
        fastTime = c.getTimeInMillis();
    }

    public static long UTC(int year, int month, int date, int hrs, int min, int sec) {
        Calendar c = new GregorianCalendar(TimeZone.getTimeZone("GMT"));
        c.clear();
        c.set(1900 + year, month, date, hrs, min, sec);
        return c.getTimeInMillis();
    }

    public long getTime() {
        return fastTime;
    }

    public void setTime(long time) {
        fastTime = time;
    }

    private Calendar calendar() {
        Calendar c = new GregorianCalendar();
        c.setTimeInMillis(fastTime);
        return c;
    }

    private void setField(int field, int value) {
        Calendar c = calendar();
        c.set(field, value);
        fastTime = c.getTimeInMillis();
    }

    public int getYear() {
        Calendar c = calendar();
        int year = c.get(Calendar.YEAR);
        if (c.get(Calendar.ERA) == GregorianCalendar.BC) {
            year = 1 - year;
        }
        return year - 1900;
    }

    public void setYear(int year) {
        setField(Calendar.YEAR, year + 1900);
    }

    public int getMonth() {
        return calendar().get(Calendar.MONTH);
    }

    public void setMonth(int month) {
        setField(Calendar.MONTH, month);
    }

    public int getDate() {
        return calendar().get(Calendar.DAY_OF_MONTH);
    }

    public void setDate(int date) {
        setField(Calendar.DAY_OF_MONTH, date);
    }

    public int getDay() {
        return calendar().get(Calendar.DAY_OF_WEEK) - Calendar.SUNDAY;
    }

    public int getHours() {
        return calendar().get(Calendar.HOUR_OF_DAY);
    }

    public void setHours(int hours) {
        setField(Calendar.HOUR_OF_DAY, hours);
    }

    public int getMinutes() {
        return calendar().get(Calendar.MINUTE);
    }

    public void setMinutes(int minutes) {
        setField(Calendar.MINUTE, minutes);
    }

    public int getSeconds() {
        return calendar().get(Calendar.SECOND);
    }

    public void setSeconds(int seconds) {
        setField(Calendar.SECOND, seconds);
    }

    // Minutes to add to local time to get UTC.
    public int getTimezoneOffset() {
        return -TimeZone.getDefault().getOffset(fastTime) / (60 * 1000);
    }

    public boolean before(Date when) {
        return fastTime < when.fastTime;
    }

    public boolean after(Date when) {
        return fastTime > when.fastTime;
    }

    public int compareTo(Date anotherDate) {
        long other = anotherDate.fastTime;
        return fastTime < other ? -1 : (fastTime == other ? 0 : 1);
    }

    public int compareTo(Object o) {
        return compareTo((Date) o);
    }

    public boolean equals(Object obj) {
        return obj instanceof Date && fastTime == ((Date) obj).fastTime;
    }

    public int hashCode() {
        return (int) fastTime ^ (int) (fastTime >> 32);
    }

    public Object clone() {
        return new Date(fastTime);
    }

    // "EEE MMM dd HH:mm:ss zzz yyyy" in the default time zone.
    public String toString() {
        return DateFormat.toString(this);
    }

    // "d MMM yyyy HH:mm:ss GMT".
    public String toGMTString() {
        return DateFormat.toGMTString(this);
    }
}
