package java.util;

// The Gregorian calendar from its cutover (15 October 1582 unless changed), the Julian
// calendar before it. Days are counted as fixed dates: day 1 is 1 January of year 1 in the
// proleptic Gregorian calendar; years are extended (year 0 is 1 BC).
public class GregorianCalendar extends Calendar {
    public static final int BC = 0;
    public static final int AD = 1;

    static final long EPOCH_FIXED = 719163;
    static final int ONE_DAY = 24 * 60 * 60 * 1000;
    private static final int ONE_HOUR = 60 * 60 * 1000;
    private static final long DEFAULT_CUTOVER = -12219292800000L;

    private static final int[] MIN_VALUES = {
        BC, 1, JANUARY, 1, 0, 1, 1, SUNDAY, 1, AM, 0, 0, 0, 0, 0, -13 * ONE_HOUR, 0
    };
    private static final int[] LEAST_MAX_VALUES = {
        AD, 292269054, DECEMBER, 52, 4, 28, 365, SATURDAY, 4, PM, 11, 23, 59, 59, 999,
        14 * ONE_HOUR, 20 * 60 * 1000
    };
    private static final int[] MAX_VALUES = {
        AD, 292278994, DECEMBER, 53, 6, 31, 366, SATURDAY, 6, PM, 11, 23, 59, 59, 999,
        14 * ONE_HOUR, 2 * ONE_HOUR
    };
    private static final int[] MONTH_LENGTH = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

    private long gregorianCutover = DEFAULT_CUTOVER;
    private long cutoverFixed;
    private int cutoverYear;
    private int cutoverYearJulian;

    public GregorianCalendar() {
        this(TimeZone.getDefault());
    }

    public GregorianCalendar(TimeZone zone) {
        super(zone);
        setCutover(DEFAULT_CUTOVER);
        setTimeInMillis(System.currentTimeMillis());
    }

    public GregorianCalendar(int year, int month, int date) {
        this(year, month, date, 0, 0, 0);
    }

    public GregorianCalendar(int year, int month, int date, int hour, int minute) {
        this(year, month, date, hour, minute, 0);
    }

    public GregorianCalendar(int year, int month, int date, int hour, int minute, int second) {
        super(TimeZone.getDefault());
        setCutover(DEFAULT_CUTOVER);
        set(YEAR, year);
        set(MONTH, month);
        set(DAY_OF_MONTH, date);
        set(HOUR_OF_DAY, hour);
        set(MINUTE, minute);
        set(SECOND, second);
    }

    private void setCutover(long cutover) {
        gregorianCutover = cutover;
        cutoverFixed = floorDiv(cutover, ONE_DAY) + EPOCH_FIXED;
        int[] ymd = new int[3];
        gregorianFromFixed(cutoverFixed, ymd);
        cutoverYear = ymd[0];
        julianFromFixed(cutoverFixed - 1, ymd);
        cutoverYearJulian = ymd[0];
    }

    public void setGregorianChange(Date date) {
        long cutover = date.getTime();
        if (cutover == gregorianCutover) {
            return;
        }
        complete();
        setCutover(cutover);
        setTimeInMillis(time);
    }

    public final Date getGregorianChange() {
        return new Date(gregorianCutover);
    }

    public boolean isLeapYear(int year) {
        if ((year & 3) != 0) {
            return false;
        }
        if (year >= cutoverYear) {
            return year % 100 != 0 || year % 400 == 0;
        }
        return true;
    }

    // Arithmetic of fixed dates.

    static long floorDiv(long a, long b) {
        return a >= 0 ? a / b : ((a + 1) / b) - 1;
    }

    static boolean isGregorianLeap(int y) {
        return (y & 3) == 0 && (y % 100 != 0 || y % 400 == 0);
    }

    static int monthLength(int year, int month) {
        return month == FEBRUARY && isGregorianLeap(year) ? 29 : MONTH_LENGTH[month];
    }

    static long gregorianFixed(int year, int month, int day) {
        long y = (long) year - 1;
        long fixed = 365 * y + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400)
                     + (367 * (month + 1) - 362) / 12 + day;
        if (month > FEBRUARY) {
            fixed -= isGregorianLeap(year) ? 1 : 2;
        }
        return fixed;
    }

    static long julianFixed(int year, int month, int day) {
        long y = (long) year - 1;
        long fixed = -2 + 365 * y + floorDiv(y, 4) + (367 * (month + 1) - 362) / 12 + day;
        if (month > FEBRUARY) {
            fixed -= (year & 3) == 0 ? 1 : 2;
        }
        return fixed;
    }

    // ymd: extended year, month (0-based), day of month.
    static void gregorianFromFixed(long fixed, int[] ymd) {
        long d0 = fixed - 1;
        long n400 = floorDiv(d0, 146097);
        long d1 = d0 - n400 * 146097;
        long n100 = d1 / 36524;
        long d2 = d1 % 36524;
        long n4 = d2 / 1461;
        long d3 = d2 % 1461;
        long n1 = d3 / 365;
        int year = (int) (400 * n400 + 100 * n100 + 4 * n4 + n1);
        if (n100 != 4 && n1 != 4) {
            year++;
        }
        long priorDays = fixed - gregorianFixed(year, JANUARY, 1);
        int correction = fixed < gregorianFixed(year, MARCH, 1) ? 0
                         : (isGregorianLeap(year) ? 1 : 2);
        int month = (int) floorDiv(12 * (priorDays + correction) + 373, 367) - 1;
        ymd[0] = year;
        ymd[1] = month;
        ymd[2] = (int) (fixed - gregorianFixed(year, month, 1)) + 1;
    }

    static void julianFromFixed(long fixed, int[] ymd) {
        int year = (int) floorDiv(4 * (fixed + 1) + 1464, 1461);
        long priorDays = fixed - julianFixed(year, JANUARY, 1);
        int correction = fixed < julianFixed(year, MARCH, 1) ? 0 : ((year & 3) == 0 ? 1 : 2);
        int month = (int) floorDiv(12 * (priorDays + correction) + 373, 367) - 1;
        ymd[0] = year;
        ymd[1] = month;
        ymd[2] = (int) (fixed - julianFixed(year, month, 1)) + 1;
    }

    static int dayOfWeek(long fixed) {
        return (int) (fixed - floorDiv(fixed, 7) * 7) + 1;
    }

    // The fixed date of the day of the week dayOfWeek on or before fixed.
    private static long dayOfWeekOnOrBefore(long fixed, int dayOfWeek) {
        long fd = fixed - (dayOfWeek - 1);
        return fixed - (fd - floorDiv(fd, 7) * 7);
    }

    private long fixedFromDate(int year, int month, int day) {
        long g = gregorianFixed(year, month, day);
        return g >= cutoverFixed ? g : julianFixed(year, month, day);
    }

    private void dateFromFixed(long fixed, int[] ymd) {
        if (fixed >= cutoverFixed) {
            gregorianFromFixed(fixed, ymd);
        } else {
            julianFromFixed(fixed, ymd);
        }
    }

    private int yearLength(int year) {
        return (int) (fixedFromDate(year + 1, JANUARY, 1) - fixedFromDate(year, JANUARY, 1));
    }

    private int monthLengthOf(int year, int month) {
        long first = fixedFromDate(year, month, 1);
        long next = month == DECEMBER ? fixedFromDate(year + 1, JANUARY, 1)
                    : fixedFromDate(year, month + 1, 1);
        return (int) (next - first);
    }

    private int weekNumber(long fixedDay1, long fixed) {
        long fixedDay1st = dayOfWeekOnOrBefore(fixedDay1 + 6, getFirstDayOfWeek());
        int ndays = (int) (fixedDay1st - fixedDay1);
        if (ndays >= getMinimalDaysInFirstWeek()) {
            fixedDay1st -= 7;
        }
        return (int) floorDiv(fixed - fixedDay1st, 7) + 1;
    }

    // Fields from the time.

    protected void computeFields() {
        TimeZone tz = getTimeZone();
        int raw = tz.getRawOffset();
        int total = tz.getOffset(time);
        long local = time + total;
        long fixed = floorDiv(local, ONE_DAY) + EPOCH_FIXED;
        int millisInDay = (int) (local - (fixed - EPOCH_FIXED) * ONE_DAY);
        int[] ymd = new int[3];
        dateFromFixed(fixed, ymd);
        int year = ymd[0];
        fields[ERA] = year > 0 ? AD : BC;
        fields[YEAR] = year > 0 ? year : 1 - year;
        fields[MONTH] = ymd[1];
        fields[DAY_OF_MONTH] = ymd[2];
        fields[DAY_OF_WEEK] = dayOfWeek(fixed);
        long jan1 = fixedFromDate(year, JANUARY, 1);
        fields[DAY_OF_YEAR] = (int) (fixed - jan1) + 1;
        // Counted from the first day the month has (the cutover month lacks some).
        long month1 = fixedFromDate(year, ymd[1], 1);
        fields[DAY_OF_WEEK_IN_MONTH] = (int) (fixed - month1) / 7 + 1;
        fields[WEEK_OF_MONTH] = weekNumber(month1, fixed);
        int weekOfYear = weekNumber(jan1, fixed);
        if (weekOfYear == 0) {
            // The last week of the previous year.
            long prevJan1 = fixedFromDate(year - 1, JANUARY, 1);
            weekOfYear = weekNumber(prevJan1, jan1 - 1);
        } else if (weekOfYear >= 52) {
            long nextJan1 = jan1 + yearLength(year);
            long nextJan1st = dayOfWeekOnOrBefore(nextJan1 + 6, getFirstDayOfWeek());
            int ndays = (int) (nextJan1st - nextJan1);
            if (ndays >= getMinimalDaysInFirstWeek() && fixed >= nextJan1st - 7) {
                weekOfYear = 1;
            }
        }
        fields[WEEK_OF_YEAR] = weekOfYear;
        int hour = millisInDay / ONE_HOUR;
        fields[HOUR_OF_DAY] = hour;
        fields[AM_PM] = hour / 12;
        fields[HOUR] = hour % 12;
        int rest = millisInDay % ONE_HOUR;
        fields[MINUTE] = rest / 60000;
        rest %= 60000;
        fields[SECOND] = rest / 1000;
        fields[MILLISECOND] = rest % 1000;
        fields[ZONE_OFFSET] = raw;
        fields[DST_OFFSET] = total - raw;
        setFieldsComputed();
    }

    // The time from the fields.

    protected void computeTime() {
        if (!isLenient()) {
            for (int field = 0; field < FIELD_COUNT; field++) {
                if (stamp[field] >= MINIMUM_USER_STAMP
                    && (fields[field] < getMinimum(field) || fields[field] > getMaximum(field))) {
                    throw new IllegalArgumentException(FIELD_NAMES[field]);
                }
            }
        }
        int fieldMask = selectFields();
        int year = isSet(YEAR) ? fields[YEAR] : 1970;
        int era = isSet(ERA) ? fields[ERA] : AD;
        if (era == BC) {
            year = 1 - year;
        } else if (era != AD) {
            throw new IllegalArgumentException("Invalid era");
        }
        long timeOfDay = 0;
        if ((fieldMask & (1 << HOUR_OF_DAY)) != 0) {
            timeOfDay += fields[HOUR_OF_DAY];
        } else {
            timeOfDay += fields[HOUR];
            if ((fieldMask & (1 << AM_PM)) != 0) {
                timeOfDay += 12 * fields[AM_PM];
            }
        }
        timeOfDay = ((timeOfDay * 60 + fields[MINUTE]) * 60 + fields[SECOND]) * 1000
                    + fields[MILLISECOND];
        long fixedDate = floorDiv(timeOfDay, ONE_DAY);
        timeOfDay -= fixedDate * ONE_DAY;
        fixedDate += calculateFixedDate(year, fieldMask);
        long millis = (fixedDate - EPOCH_FIXED) * ONE_DAY + timeOfDay;

        TimeZone tz = getTimeZone();
        boolean zoneSet = (fieldMask & (1 << ZONE_OFFSET)) != 0;
        boolean dstSet = (fieldMask & (1 << DST_OFFSET)) != 0;
        int gmtOffset = zoneSet ? fields[ZONE_OFFSET] : tz.getRawOffset();
        int dstOffset = dstSet ? fields[DST_OFFSET] : tz.wallDstOffset(millis, gmtOffset);
        time = millis - gmtOffset - dstOffset;

        if (!isLenient()) {
            int[] original = new int[FIELD_COUNT];
            System.arraycopy(fields, 0, original, 0, FIELD_COUNT);
            int[] setStamps = new int[FIELD_COUNT];
            System.arraycopy(stamp, 0, setStamps, 0, FIELD_COUNT);
            computeFields();
            for (int field = 0; field < FIELD_COUNT; field++) {
                if (setStamps[field] >= MINIMUM_USER_STAMP && original[field] != fields[field]) {
                    System.arraycopy(original, 0, fields, 0, FIELD_COUNT);
                    System.arraycopy(setStamps, 0, stamp, 0, FIELD_COUNT);
                    throw new IllegalArgumentException(FIELD_NAMES[field]);
                }
            }
        } else {
            computeFields();
        }
        areFieldsSet = areAllFieldsSet = true;
    }

    // The fixed date of the date fields: Gregorian from the cutover, Julian before it.
    private long calculateFixedDate(int year, int fieldMask) {
        long gfd;
        long jfd;
        if (year > cutoverYear && year > cutoverYearJulian) {
            gfd = fixedDateOf(year, fieldMask, false);
            if (gfd >= cutoverFixed) {
                return gfd;
            }
            jfd = fixedDateOf(year, fieldMask, true);
        } else if (year < cutoverYear && year < cutoverYearJulian) {
            jfd = fixedDateOf(year, fieldMask, true);
            if (jfd < cutoverFixed) {
                return jfd;
            }
            gfd = jfd;
        } else {
            jfd = fixedDateOf(year, fieldMask, true);
            gfd = fixedDateOf(year, fieldMask, false);
        }
        if ((fieldMask & ((1 << DAY_OF_YEAR) | (1 << WEEK_OF_YEAR))) != 0) {
            if (cutoverYear == cutoverYearJulian) {
                return jfd;
            } else if (year == cutoverYear) {
                return gfd;
            }
        }
        if (gfd >= cutoverFixed) {
            return gfd;
        }
        if (jfd >= cutoverFixed && !isLenient()) {
            throw new IllegalArgumentException("the specified date doesn't exist");
        }
        return jfd;
    }

    private long fixedDateOf(int year, int fieldMask, boolean julian) {
        int month = JANUARY;
        if ((fieldMask & (1 << MONTH)) != 0) {
            month = fields[MONTH];
            if (month > DECEMBER) {
                year += month / 12;
                month %= 12;
            } else if (month < JANUARY) {
                int y = (int) floorDiv(month, 12);
                year += y;
                month -= y * 12;
            }
        }
        long fixedDate = julian ? julianFixed(year, month, 1) : gregorianFixed(year, month, 1);
        if ((fieldMask & (1 << MONTH)) != 0) {
            if ((fieldMask & (1 << DAY_OF_MONTH)) != 0) {
                if (isSet(DAY_OF_MONTH)) {
                    fixedDate += fields[DAY_OF_MONTH];
                    fixedDate--;
                }
            } else if ((fieldMask & (1 << WEEK_OF_MONTH)) != 0) {
                long firstDayOfWeek = dayOfWeekOnOrBefore(fixedDate + 6, getFirstDayOfWeek());
                if (firstDayOfWeek - fixedDate >= getMinimalDaysInFirstWeek()) {
                    firstDayOfWeek -= 7;
                }
                if ((fieldMask & (1 << DAY_OF_WEEK)) != 0) {
                    firstDayOfWeek = dayOfWeekOnOrBefore(firstDayOfWeek + 6, fields[DAY_OF_WEEK]);
                }
                fixedDate = firstDayOfWeek + 7 * (fields[WEEK_OF_MONTH] - 1);
            } else {
                int dayOfWeek = (fieldMask & (1 << DAY_OF_WEEK)) != 0 ? fields[DAY_OF_WEEK]
                                : getFirstDayOfWeek();
                int dowim = (fieldMask & (1 << DAY_OF_WEEK_IN_MONTH)) != 0
                            ? fields[DAY_OF_WEEK_IN_MONTH] : 1;
                if (dowim >= 0) {
                    fixedDate = dayOfWeekOnOrBefore(fixedDate + 7 * dowim - 1, dayOfWeek);
                } else {
                    int length = julian ? (month == FEBRUARY && (year & 3) == 0 ? 29
                                           : MONTH_LENGTH[month])
                                 : monthLength(year, month);
                    int lastDate = length + 7 * (dowim + 1);
                    fixedDate = dayOfWeekOnOrBefore(fixedDate + lastDate - 1, dayOfWeek);
                }
            }
        } else {
            if (year == cutoverYear && !julian && fixedDate < cutoverFixed
                && cutoverYear != cutoverYearJulian) {
                fixedDate = cutoverFixed;
            }
            if ((fieldMask & (1 << DAY_OF_YEAR)) != 0) {
                fixedDate += fields[DAY_OF_YEAR];
                fixedDate--;
            } else {
                long firstDayOfWeek = dayOfWeekOnOrBefore(fixedDate + 6, getFirstDayOfWeek());
                if (firstDayOfWeek - fixedDate >= getMinimalDaysInFirstWeek()) {
                    firstDayOfWeek -= 7;
                }
                if ((fieldMask & (1 << DAY_OF_WEEK)) != 0) {
                    int dayOfWeek = fields[DAY_OF_WEEK];
                    if (dayOfWeek != getFirstDayOfWeek()) {
                        firstDayOfWeek = dayOfWeekOnOrBefore(firstDayOfWeek + 6, dayOfWeek);
                    }
                }
                fixedDate = firstDayOfWeek + 7 * ((long) fields[WEEK_OF_YEAR] - 1);
            }
        }
        return fixedDate;
    }

    // Field arithmetic.

    private int extendedYear() {
        return fields[ERA] == BC ? 1 - fields[YEAR] : fields[YEAR];
    }

    private void setExtendedYear(int year) {
        if (year > 0) {
            set(YEAR, year);
            if (fields[ERA] != AD) {
                set(ERA, AD);
            }
        } else {
            set(YEAR, 1 - year);
            set(ERA, BC);
        }
    }

    private long currentFixedDate() {
        return fixedFromDate(extendedYear(), fields[MONTH], fields[DAY_OF_MONTH]);
    }

    private void pinDayOfMonth() {
        int monthLen = monthLengthOf(extendedYear(), fields[MONTH]);
        if (fields[DAY_OF_MONTH] > monthLen) {
            set(DAY_OF_MONTH, monthLen);
        }
    }

    // Years counted in the era: past year 1 the era changes.
    private void addYears(int amount) {
        int year = fields[YEAR];
        int era = fields[ERA];
        year = era == AD ? year + amount : year - amount;
        if (year > 0) {
            set(YEAR, year);
        } else {
            set(YEAR, 1 - year);
            set(ERA, era == AD ? BC : AD);
        }
    }

    public void add(int field, int amount) {
        if (amount == 0) {
            return;
        }
        if (field < 0 || field >= ZONE_OFFSET) {
            throw new IllegalArgumentException();
        }
        complete();
        if (field == YEAR) {
            addYears(amount);
            pinDayOfMonth();
        } else if (field == MONTH) {
            int month = fields[MONTH] + amount;
            int yearAmount = month >= 0 ? month / 12 : (month + 1) / 12 - 1;
            if (yearAmount != 0) {
                addYears(yearAmount);
            }
            month %= 12;
            if (month < 0) {
                month += 12;
            }
            set(MONTH, month);
            pinDayOfMonth();
        } else if (field == ERA) {
            int era = fields[ERA] + amount;
            set(ERA, era < 0 ? 0 : (era > 1 ? 1 : era));
        } else {
            long delta = amount;
            long timeOfDay = 0;
            switch (field) {
            case HOUR:
            case HOUR_OF_DAY:
                delta *= ONE_HOUR;
                break;
            case MINUTE:
                delta *= 60 * 1000;
                break;
            case SECOND:
                delta *= 1000;
                break;
            case WEEK_OF_YEAR:
            case WEEK_OF_MONTH:
            case DAY_OF_WEEK_IN_MONTH:
                delta *= 7;
                break;
            case AM_PM:
                delta = amount / 2;
                timeOfDay = 12 * (amount % 2);
                break;
            default:
                break;
            }
            if (field >= HOUR) {
                setTimeInMillis(time + delta);
                return;
            }
            // Whole days keep the wall-clock time across a change of the zone offset.
            long fd = currentFixedDate();
            timeOfDay = ((((timeOfDay + fields[HOUR_OF_DAY]) * 60 + fields[MINUTE]) * 60
                          + fields[SECOND]) * 1000) + fields[MILLISECOND];
            if (timeOfDay >= ONE_DAY) {
                fd++;
                timeOfDay -= ONE_DAY;
            } else if (timeOfDay < 0) {
                fd--;
                timeOfDay += ONE_DAY;
            }
            fd += delta;
            int zoneOffset = fields[ZONE_OFFSET] + fields[DST_OFFSET];
            setTimeInMillis((fd - EPOCH_FIXED) * ONE_DAY + timeOfDay - zoneOffset);
            zoneOffset -= fields[ZONE_OFFSET] + fields[DST_OFFSET];
            if (zoneOffset != 0) {
                setTimeInMillis(time + zoneOffset);
                if (currentFixedDate() != fd) {
                    setTimeInMillis(time - zoneOffset);
                }
            }
        }
    }

    public void roll(int field, boolean up) {
        roll(field, up ? 1 : -1);
    }

    public void roll(int field, int amount) {
        if (amount == 0) {
            return;
        }
        if (field < 0 || field >= ZONE_OFFSET) {
            throw new IllegalArgumentException();
        }
        complete();
        int min = getMinimum(field);
        int max = getMaximum(field);
        switch (field) {
        case HOUR:
        case HOUR_OF_DAY: {
            int rolled = rolledValue(fields[field], amount, min, max);
            int target = field == HOUR && fields[AM_PM] == PM ? rolled + 12 : rolled;
            if (target == fields[HOUR_OF_DAY]) {
                // The hour did not move: take the next one in the direction of the roll.
                target = rolledValue(rolled, amount > 0 ? 1 : -1, min, max);
                if (field == HOUR && fields[AM_PM] == PM) {
                    target += 12;
                }
            }
            long wall = (currentFixedDate() - EPOCH_FIXED) * ONE_DAY
                        + ((target * 60L + fields[MINUTE]) * 60 + fields[SECOND]) * 1000
                        + fields[MILLISECOND];
            TimeZone tz = getTimeZone();
            int raw = tz.getRawOffset();
            setTimeInMillis(wall - raw - tz.wallDstOffset(wall, raw));
            return;
        }
        case MONTH: {
            int mon = (fields[MONTH] + amount) % 12;
            if (mon < 0) {
                mon += 12;
            }
            set(MONTH, mon);
            int monthLen = monthLengthOf(extendedYear(), mon);
            if (fields[DAY_OF_MONTH] > monthLen) {
                set(DAY_OF_MONTH, monthLen);
            }
            return;
        }
        case DAY_OF_MONTH:
            max = monthLengthOf(extendedYear(), fields[MONTH]);
            break;
        case DAY_OF_YEAR: {
            int year = extendedYear();
            long jan1 = fixedFromDate(year, JANUARY, 1);
            int value = rolledValue(fields[DAY_OF_YEAR], amount, 1, yearLength(year));
            moveToFixed(jan1 + value - 1);
            return;
        }
        case DAY_OF_WEEK: {
            amount %= 7;
            if (amount == 0) {
                return;
            }
            long fd = currentFixedDate();
            long weekStart = dayOfWeekOnOrBefore(fd, getFirstDayOfWeek());
            fd += amount;
            if (fd < weekStart) {
                fd += 7;
            } else if (fd >= weekStart + 7) {
                fd -= 7;
            }
            moveToFixed(fd);
            return;
        }
        case WEEK_OF_YEAR: {
            int y = extendedYear();
            max = getActualMaximum(WEEK_OF_YEAR);
            set(DAY_OF_WEEK, fields[DAY_OF_WEEK]);
            int woy = fields[WEEK_OF_YEAR];
            int value = woy + amount;
            int weekYear = y;
            if (fields[MONTH] == JANUARY && woy >= 52) {
                weekYear--;
            } else if (fields[MONTH] != JANUARY && woy == 1) {
                weekYear++;
            }
            if (weekYear == y) {
                if (value > min && value < max) {
                    set(WEEK_OF_YEAR, value);
                    return;
                }
                // The first and last weeks count only when their day lies in this year.
                long fd = currentFixedDate();
                int[] ymd = new int[3];
                dateFromFixed(fd - 7 * (woy - min), ymd);
                if (ymd[0] != y) {
                    min++;
                }
                dateFromFixed(fd + 7 * (max - woy), ymd);
                if (ymd[0] != y) {
                    max--;
                }
            } else if (weekYear > y) {
                if (amount < 0) {
                    amount++;
                }
                woy = max;
            } else {
                if (amount > 0) {
                    amount -= woy - max;
                }
                woy = min;
            }
            set(WEEK_OF_YEAR, rolledValue(woy, amount, min, max));
            return;
        }
        case WEEK_OF_MONTH: {
            // The same day of the week in another week of the month, kept inside the month.
            int dow = fields[DAY_OF_WEEK] - getFirstDayOfWeek();
            if (dow < 0) {
                dow += 7;
            }
            long fd = currentFixedDate();
            long month1 = fd - fields[DAY_OF_MONTH] + 1;
            int monthLength = monthLengthOf(extendedYear(), fields[MONTH]);
            long monthDay1st = dayOfWeekOnOrBefore(month1 + 6, getFirstDayOfWeek());
            if ((int) (monthDay1st - month1) >= getMinimalDaysInFirstWeek()) {
                monthDay1st -= 7;
            }
            max = getActualMaximum(WEEK_OF_MONTH);
            int value = rolledValue(fields[WEEK_OF_MONTH], amount, 1, max) - 1;
            long nfd = monthDay1st + value * 7 + dow;
            if (nfd < month1) {
                nfd = month1;
            } else if (nfd >= month1 + monthLength) {
                nfd = month1 + monthLength - 1;
            }
            set(DAY_OF_MONTH, (int) (nfd - month1) + 1);
            return;
        }
        case DAY_OF_WEEK_IN_MONTH: {
            min = 1;
            int monthLength = monthLengthOf(extendedYear(), fields[MONTH]);
            max = monthLength / 7;
            if ((fields[DAY_OF_MONTH] - 1) % 7 < monthLength % 7) {
                max++;
            }
            set(DAY_OF_WEEK, fields[DAY_OF_WEEK]);
            break;
        }
        default:
            break;
        }
        set(field, rolledValue(fields[field], amount, min, max));
    }

    private static int rolledValue(int value, int amount, int min, int max) {
        int range = max - min + 1;
        amount %= range;
        int n = value + amount;
        if (n > max) {
            n -= range;
        } else if (n < min) {
            n += range;
        }
        return n;
    }

    private void moveToFixed(long fixed) {
        int[] ymd = new int[3];
        dateFromFixed(fixed, ymd);
        setExtendedYear(ymd[0]);
        set(MONTH, ymd[1]);
        set(DAY_OF_MONTH, ymd[2]);
    }

    public int getMinimum(int field) {
        return MIN_VALUES[field];
    }

    public int getMaximum(int field) {
        return MAX_VALUES[field];
    }

    public int getGreatestMinimum(int field) {
        return MIN_VALUES[field];
    }

    public int getLeastMaximum(int field) {
        return LEAST_MAX_VALUES[field];
    }

    public int getActualMinimum(int field) {
        return getMinimum(field);
    }

    public int getActualMaximum(int field) {
        complete();
        int year = extendedYear();
        switch (field) {
        case DAY_OF_MONTH:
            return monthLengthOf(year, fields[MONTH]);
        case DAY_OF_YEAR:
            return yearLength(year);
        case WEEK_OF_YEAR: {
            int dayOfWeek = dayOfWeek(fixedFromDate(year, JANUARY, 1)) - getFirstDayOfWeek();
            if (dayOfWeek < 0) {
                dayOfWeek += 7;
            }
            int magic = dayOfWeek + getMinimalDaysInFirstWeek() - 1;
            if (magic == 6 || (yearLength(year) == 366 && (magic == 5 || magic == 12))) {
                return 53;
            }
            return 52;
        }
        case WEEK_OF_MONTH: {
            long first = fixedFromDate(year, fields[MONTH], 1);
            int monthLength = monthLengthOf(year, fields[MONTH]);
            int dayOfWeek = dayOfWeek(first) - getFirstDayOfWeek();
            if (dayOfWeek < 0) {
                dayOfWeek += 7;
            }
            int nDaysFirstWeek = 7 - dayOfWeek;
            int value = 3;
            if (nDaysFirstWeek >= getMinimalDaysInFirstWeek()) {
                value++;
            }
            monthLength -= nDaysFirstWeek + 7 * 3;
            if (monthLength > 0) {
                value++;
                if (monthLength > 7) {
                    value++;
                }
            }
            return value;
        }
        case DAY_OF_WEEK_IN_MONTH: {
            long first = fixedFromDate(year, fields[MONTH], 1);
            int x = fields[DAY_OF_WEEK] - dayOfWeek(first);
            if (x < 0) {
                x += 7;
            }
            return (monthLengthOf(year, fields[MONTH]) - x + 6) / 7;
        }
        default:
            return getMaximum(field);
        }
    }

    public boolean equals(Object obj) {
        return obj instanceof GregorianCalendar && super.equals(obj)
            && gregorianCutover == ((GregorianCalendar) obj).gregorianCutover;
    }

    public int hashCode() {
        return super.hashCode() ^ (int) cutoverFixed;
    }

    public Object clone() {
        GregorianCalendar copy = new GregorianCalendar(getTimeZone());
        copyTo(copy);
        copy.setCutover(gregorianCutover);
        return copy;
    }
}
