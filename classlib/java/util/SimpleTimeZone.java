package java.util;

// A time zone with one daylight rule for every year from startYear on. A rule is a month
// and a day given as a day of the month, the nth (or, negative, nth last) day of the week in
// the month, or the first day of the week on or after (or on or before) a day of the month.
public class SimpleTimeZone extends TimeZone {
    public static final int WALL_TIME = 0;
    public static final int STANDARD_TIME = 1;
    public static final int UTC_TIME = 2;

    private static final int DOM_MODE = 1;
    private static final int DOW_IN_MONTH_MODE = 2;
    private static final int DOW_GE_DOM_MODE = 3;
    private static final int DOW_LE_DOM_MODE = 4;
    private static final int MILLIS_PER_DAY = 24 * 60 * 60 * 1000;

    private static final byte[] staticMonthLength = {
        31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31
    };

    private int startMonth;
    private int startDay;
    private int startDayOfWeek;
    private int startTime;
    private int startTimeMode;
    private int startMode;
    private int endMonth;
    private int endDay;
    private int endDayOfWeek;
    private int endTime;
    private int endTimeMode;
    private int endMode;
    private int startYear;
    private int rawOffset;
    private boolean useDaylight;
    private int dstSavings;
    // Zones of the built-in table resolve gaps and overlaps to standard time.
    boolean wallResolution;

    public SimpleTimeZone(int rawOffset, String ID) {
        this.rawOffset = rawOffset;
        setID(ID);
        dstSavings = ONE_HOUR;
    }

    public SimpleTimeZone(int rawOffset, String ID, int startMonth, int startDay,
                          int startDayOfWeek, int startTime, int endMonth, int endDay,
                          int endDayOfWeek, int endTime) {
        this(rawOffset, ID, startMonth, startDay, startDayOfWeek, startTime, WALL_TIME, endMonth,
             endDay, endDayOfWeek, endTime, WALL_TIME, ONE_HOUR);
    }

    public SimpleTimeZone(int rawOffset, String ID, int startMonth, int startDay,
                          int startDayOfWeek, int startTime, int endMonth, int endDay,
                          int endDayOfWeek, int endTime, int dstSavings) {
        this(rawOffset, ID, startMonth, startDay, startDayOfWeek, startTime, WALL_TIME, endMonth,
             endDay, endDayOfWeek, endTime, WALL_TIME, dstSavings);
    }

    public SimpleTimeZone(int rawOffset, String ID, int startMonth, int startDay,
                          int startDayOfWeek, int startTime, int startTimeMode, int endMonth,
                          int endDay, int endDayOfWeek, int endTime, int endTimeMode,
                          int dstSavings) {
        setID(ID);
        this.rawOffset = rawOffset;
        this.startMonth = startMonth;
        this.startDay = startDay;
        this.startDayOfWeek = startDayOfWeek;
        this.startTime = startTime;
        this.startTimeMode = startTimeMode;
        this.endMonth = endMonth;
        this.endDay = endDay;
        this.endDayOfWeek = endDayOfWeek;
        this.endTime = endTime;
        this.endTimeMode = endTimeMode;
        this.dstSavings = dstSavings;
        decodeRules();
        if (dstSavings <= 0) {
            throw new IllegalArgumentException("Illegal daylight saving value: " + dstSavings);
        }
    }

    public void setStartYear(int year) {
        startYear = year;
    }

    public void setStartRule(int month, int dayOfWeekInMonth, int dayOfWeek, int time) {
        startMonth = month;
        startDay = dayOfWeekInMonth;
        startDayOfWeek = dayOfWeek;
        startTime = time;
        startTimeMode = WALL_TIME;
        decodeStartRule();
    }

    public void setStartRule(int month, int dayOfMonth, int time) {
        setStartRule(month, dayOfMonth, 0, time);
    }

    public void setStartRule(int month, int dayOfMonth, int dayOfWeek, int time, boolean after) {
        if (after) {
            setStartRule(month, dayOfMonth, -dayOfWeek, time);
        } else {
            setStartRule(month, -dayOfMonth, -dayOfWeek, time);
        }
    }

    public void setEndRule(int month, int dayOfWeekInMonth, int dayOfWeek, int time) {
        endMonth = month;
        endDay = dayOfWeekInMonth;
        endDayOfWeek = dayOfWeek;
        endTime = time;
        endTimeMode = WALL_TIME;
        decodeEndRule();
    }

    public void setEndRule(int month, int dayOfMonth, int time) {
        setEndRule(month, dayOfMonth, 0, time);
    }

    public void setEndRule(int month, int dayOfMonth, int dayOfWeek, int time, boolean after) {
        if (after) {
            setEndRule(month, dayOfMonth, -dayOfWeek, time);
        } else {
            setEndRule(month, -dayOfMonth, -dayOfWeek, time);
        }
    }

    public int getOffset(int era, int year, int month, int day, int dayOfWeek, int millis) {
        if (era != GregorianCalendar.AD && era != GregorianCalendar.BC) {
            throw new IllegalArgumentException("Illegal era " + era);
        }
        if (month < Calendar.JANUARY || month > Calendar.DECEMBER) {
            throw new IllegalArgumentException("Illegal month " + month);
        }
        if (dayOfWeek < Calendar.SUNDAY || dayOfWeek > Calendar.SATURDAY) {
            throw new IllegalArgumentException("Illegal day of week " + dayOfWeek);
        }
        if (millis < 0 || millis >= MILLIS_PER_DAY) {
            throw new IllegalArgumentException("Illegal millis " + millis);
        }
        int y = era == GregorianCalendar.AD ? year : 1 - year;
        int monthLength = GregorianCalendar.monthLength(y, month);
        if (day < 1 || day > monthLength) {
            throw new IllegalArgumentException("Illegal day " + day);
        }
        int prevMonthLength = GregorianCalendar.monthLength(y, month == 0 ? 11 : month - 1);
        return offsetAt(era, year, month, day, dayOfWeek, millis, monthLength, prevMonthLength);
    }

    // The rule evaluated at a local standard date and time of day.
    private int offsetAt(int era, int year, int month, int day, int dayOfWeek, int millis,
                         int monthLength, int prevMonthLength) {
        int result = rawOffset;
        if (!useDaylight || year < startYear || era != GregorianCalendar.AD) {
            return result;
        }
        boolean southern = startMonth > endMonth;
        int startCompare = compareToRule(month, monthLength, prevMonthLength, day, dayOfWeek,
                                         millis, startTimeMode == UTC_TIME ? -rawOffset : 0,
                                         startMode, startMonth, startDayOfWeek, startDay,
                                         startTime);
        int endCompare = 0;
        if (southern != (startCompare >= 0)) {
            int delta = endTimeMode == WALL_TIME ? dstSavings
                        : (endTimeMode == UTC_TIME ? -rawOffset : 0);
            endCompare = compareToRule(month, monthLength, prevMonthLength, day, dayOfWeek,
                                       millis, delta, endMode, endMonth, endDayOfWeek, endDay,
                                       endTime);
        }
        if ((!southern && startCompare >= 0 && endCompare < 0)
            || (southern && (startCompare >= 0 || endCompare < 0))) {
            result += dstSavings;
        }
        return result;
    }

    private static int compareToRule(int month, int monthLen, int prevMonthLen, int dayOfMonth,
                                     int dayOfWeek, int millis, int millisDelta, int ruleMode,
                                     int ruleMonth, int ruleDayOfWeek, int ruleDay,
                                     int ruleMillis) {
        millis += millisDelta;
        while (millis >= MILLIS_PER_DAY) {
            millis -= MILLIS_PER_DAY;
            dayOfMonth++;
            dayOfWeek = 1 + (dayOfWeek % 7);
            if (dayOfMonth > monthLen) {
                dayOfMonth = 1;
                month++;
            }
        }
        while (millis < 0) {
            millis += MILLIS_PER_DAY;
            dayOfMonth--;
            dayOfWeek = 1 + ((dayOfWeek + 5) % 7);
            if (dayOfMonth < 1) {
                dayOfMonth = prevMonthLen;
                month--;
            }
        }
        if (month < ruleMonth) {
            return -1;
        }
        if (month > ruleMonth) {
            return 1;
        }
        int ruleDayOfMonth = 0;
        switch (ruleMode) {
        case DOM_MODE:
            ruleDayOfMonth = ruleDay;
            break;
        case DOW_IN_MONTH_MODE:
            if (ruleDay > 0) {
                ruleDayOfMonth = 1 + (ruleDay - 1) * 7
                                 + (7 + ruleDayOfWeek - (dayOfWeek - dayOfMonth + 1)) % 7;
            } else {
                ruleDayOfMonth = monthLen + (ruleDay + 1) * 7
                                 - (7 + (dayOfWeek + monthLen - dayOfMonth) - ruleDayOfWeek) % 7;
            }
            break;
        case DOW_GE_DOM_MODE:
            ruleDayOfMonth = ruleDay
                             + (49 + ruleDayOfWeek - ruleDay - dayOfWeek + dayOfMonth) % 7;
            break;
        case DOW_LE_DOM_MODE:
            ruleDayOfMonth = ruleDay
                             - (49 - ruleDayOfWeek + ruleDay + dayOfWeek - dayOfMonth) % 7;
            break;
        }
        if (dayOfMonth < ruleDayOfMonth) {
            return -1;
        }
        if (dayOfMonth > ruleDayOfMonth) {
            return 1;
        }
        if (millis < ruleMillis) {
            return -1;
        }
        return millis > ruleMillis ? 1 : 0;
    }

    public int getOffset(long date) {
        if (!useDaylight) {
            return rawOffset;
        }
        long local = date + rawOffset;
        long fixed = GregorianCalendar.floorDiv(local, MILLIS_PER_DAY) + GregorianCalendar.EPOCH_FIXED;
        int millis = (int) (local - (fixed - GregorianCalendar.EPOCH_FIXED) * MILLIS_PER_DAY);
        int[] ymd = new int[3];
        GregorianCalendar.gregorianFromFixed(fixed, ymd);
        int year = ymd[0];
        int era = GregorianCalendar.AD;
        if (year <= 0) {
            era = GregorianCalendar.BC;
            year = 1 - year;
        }
        int month = ymd[1];
        int dayOfWeek = GregorianCalendar.dayOfWeek(fixed);
        int monthLength = GregorianCalendar.monthLength(ymd[0], month);
        int prevMonthLength = GregorianCalendar.monthLength(ymd[0], month == 0 ? 11 : month - 1);
        return offsetAt(era, year, month, ymd[2], dayOfWeek, millis, monthLength,
                        prevMonthLength);
    }

    int wallDstOffset(long wall, int gmtOffset) {
        if (!wallResolution) {
            return super.wallDstOffset(wall, gmtOffset);
        }
        // In a gap or an overlap of a daylight change standard time applies.
        long standard = wall - rawOffset;
        if (useDaylight && getOffset(standard) != rawOffset
            && getOffset(standard - dstSavings) != rawOffset) {
            return dstSavings;
        }
        return 0;
    }

    public int getRawOffset() {
        return rawOffset;
    }

    public void setRawOffset(int offsetMillis) {
        rawOffset = offsetMillis;
    }

    public void setDSTSavings(int millisSavedDuringDST) {
        if (millisSavedDuringDST <= 0) {
            throw new IllegalArgumentException("Illegal daylight saving value: "
                                               + millisSavedDuringDST);
        }
        dstSavings = millisSavedDuringDST;
    }

    public int getDSTSavings() {
        return useDaylight ? dstSavings : 0;
    }

    public boolean useDaylightTime() {
        return useDaylight;
    }

    public boolean inDaylightTime(Date date) {
        return getOffset(date.getTime()) != rawOffset;
    }

    public Object clone() {
        SimpleTimeZone copy = new SimpleTimeZone(rawOffset, getID());
        copy.startMonth = startMonth;
        copy.startDay = startDay;
        copy.startDayOfWeek = startDayOfWeek;
        copy.startTime = startTime;
        copy.startTimeMode = startTimeMode;
        copy.startMode = startMode;
        copy.endMonth = endMonth;
        copy.endDay = endDay;
        copy.endDayOfWeek = endDayOfWeek;
        copy.endTime = endTime;
        copy.endTimeMode = endTimeMode;
        copy.endMode = endMode;
        copy.startYear = startYear;
        copy.useDaylight = useDaylight;
        copy.dstSavings = dstSavings;
        copy.names = names;
        copy.wallResolution = wallResolution;
        return copy;
    }

    public synchronized int hashCode() {
        return startMonth ^ startDay ^ startDayOfWeek ^ startTime ^ endMonth ^ endDay
            ^ endDayOfWeek ^ endTime ^ rawOffset;
    }

    public boolean equals(Object obj) {
        if (this == obj) {
            return true;
        }
        if (!(obj instanceof SimpleTimeZone)) {
            return false;
        }
        SimpleTimeZone that = (SimpleTimeZone) obj;
        return getID().equals(that.getID()) && hasSameRules(that);
    }

    public boolean hasSameRules(TimeZone other) {
        if (this == other) {
            return true;
        }
        if (!(other instanceof SimpleTimeZone)) {
            return false;
        }
        SimpleTimeZone that = (SimpleTimeZone) other;
        return rawOffset == that.rawOffset && useDaylight == that.useDaylight
            && (!useDaylight
                || (dstSavings == that.dstSavings && startMode == that.startMode
                    && startMonth == that.startMonth && startDay == that.startDay
                    && startDayOfWeek == that.startDayOfWeek && startTime == that.startTime
                    && startTimeMode == that.startTimeMode && endMode == that.endMode
                    && endMonth == that.endMonth && endDay == that.endDay
                    && endDayOfWeek == that.endDayOfWeek && endTime == that.endTime
                    && endTimeMode == that.endTimeMode && startYear == that.startYear));
    }

    public String toString() {
        return "java.util.SimpleTimeZone[id=" + getID() + ",offset=" + rawOffset
            + ",dstSavings=" + dstSavings + ",useDaylight=" + useDaylight + ",startYear="
            + startYear + ",startMode=" + startMode + ",startMonth=" + startMonth
            + ",startDay=" + startDay + ",startDayOfWeek=" + startDayOfWeek + ",startTime="
            + startTime + ",startTimeMode=" + startTimeMode + ",endMode=" + endMode
            + ",endMonth=" + endMonth + ",endDay=" + endDay + ",endDayOfWeek=" + endDayOfWeek
            + ",endTime=" + endTime + ",endTimeMode=" + endTimeMode + ']';
    }

    private void decodeRules() {
        decodeStartRule();
        decodeEndRule();
    }

    private void decodeStartRule() {
        useDaylight = startDay != 0 && endDay != 0;
        if (startDay != 0) {
            if (startMonth < Calendar.JANUARY || startMonth > Calendar.DECEMBER) {
                throw new IllegalArgumentException("Illegal start month " + startMonth);
            }
            if (startTime < 0 || startTime > MILLIS_PER_DAY) {
                throw new IllegalArgumentException("Illegal start time " + startTime);
            }
            if (startDayOfWeek == 0) {
                startMode = DOM_MODE;
            } else {
                if (startDayOfWeek > 0) {
                    startMode = DOW_IN_MONTH_MODE;
                } else {
                    startDayOfWeek = -startDayOfWeek;
                    if (startDay > 0) {
                        startMode = DOW_GE_DOM_MODE;
                    } else {
                        startDay = -startDay;
                        startMode = DOW_LE_DOM_MODE;
                    }
                }
                if (startDayOfWeek > Calendar.SATURDAY) {
                    throw new IllegalArgumentException("Illegal start day of week "
                                                       + startDayOfWeek);
                }
            }
            if (startMode == DOW_IN_MONTH_MODE) {
                if (startDay < -5 || startDay > 5) {
                    throw new IllegalArgumentException("Illegal start day of week in month "
                                                       + startDay);
                }
            } else if (startDay < 1 || startDay > staticMonthLength[startMonth]) {
                throw new IllegalArgumentException("Illegal start day " + startDay);
            }
        }
    }

    private void decodeEndRule() {
        useDaylight = startDay != 0 && endDay != 0;
        if (endDay != 0) {
            if (endMonth < Calendar.JANUARY || endMonth > Calendar.DECEMBER) {
                throw new IllegalArgumentException("Illegal end month " + endMonth);
            }
            if (endTime < 0 || endTime > MILLIS_PER_DAY) {
                throw new IllegalArgumentException("Illegal end time " + endTime);
            }
            if (endDayOfWeek == 0) {
                endMode = DOM_MODE;
            } else {
                if (endDayOfWeek > 0) {
                    endMode = DOW_IN_MONTH_MODE;
                } else {
                    endDayOfWeek = -endDayOfWeek;
                    if (endDay > 0) {
                        endMode = DOW_GE_DOM_MODE;
                    } else {
                        endDay = -endDay;
                        endMode = DOW_LE_DOM_MODE;
                    }
                }
                if (endDayOfWeek > Calendar.SATURDAY) {
                    throw new IllegalArgumentException("Illegal end day of week "
                                                       + endDayOfWeek);
                }
            }
            if (endMode == DOW_IN_MONTH_MODE) {
                if (endDay < -5 || endDay > 5) {
                    throw new IllegalArgumentException("Illegal end day of week in month "
                                                       + endDay);
                }
            } else if (endDay < 1 || endDay > staticMonthLength[endMonth]) {
                throw new IllegalArgumentException("Illegal end day " + endDay);
            }
        }
    }
}
