package java.util;

// Time zones. getTimeZone knows a table of the zones handset programs meet, each with its
// current rules, and custom "GMT+hh:mm" zones; any other ID gives GMT. The default zone is
// the one the "user.timezone" property names, else Asia/Seoul.
public abstract class TimeZone {
    public static final int SHORT = 0;
    public static final int LONG = 1;

    static final int ONE_HOUR = 60 * 60 * 1000;

    private static final String GMT_ID = "GMT";
    private static final String DEFAULT_ID = "Asia/Seoul";

    // ID, raw offset in minutes, then the short and long names of standard and daylight time
    // and the daylight rule (null: none).
    private static final String[] ZONE_IDS = {
        "GMT", "UTC", "Asia/Seoul", "Asia/Tokyo", "JST", "Asia/Shanghai", "Asia/Hong_Kong",
        "Asia/Singapore", "Asia/Kolkata", "Europe/London", "Europe/Paris", "ECT",
        "Europe/Berlin", "America/New_York", "EST", "America/Chicago", "CST", "America/Denver",
        "MST", "America/Los_Angeles", "PST", "Australia/Sydney"
    };
    private static final int[] ZONE_OFFSETS = {
        0, 0, 540, 540, 540, 480, 480, 480, 330, 0, 60, 60, 60, -300, -300, -360, -360, -420,
        -420, -480, -480, 600
    };
    private static final String[] ZONE_NAMES = {
        "GMT", "GMT", "Greenwich Mean Time", "Greenwich Mean Time",
        "UTC", "UTC", "Coordinated Universal Time", "Coordinated Universal Time",
        "KST", "KDT", "Korean Standard Time", "Korean Daylight Time",
        "JST", "JDT", "Japan Standard Time", "Japan Daylight Time",
        "JST", "JDT", "Japan Standard Time", "Japan Daylight Time",
        "CST", "CDT", "China Standard Time", "China Daylight Time",
        "HKT", "HKST", "Hong Kong Standard Time", "Hong Kong Summer Time",
        "SGT", "SGT", "Singapore Standard Time", "Singapore Standard Time",
        "IST", "IST", "India Standard Time", "India Standard Time",
        "GMT", "BST", "Greenwich Mean Time", "British Summer Time",
        "CET", "CEST", "Central European Standard Time", "Central European Summer Time",
        "CET", "CEST", "Central European Standard Time", "Central European Summer Time",
        "CET", "CEST", "Central European Standard Time", "Central European Summer Time",
        "EST", "EDT", "Eastern Standard Time", "Eastern Daylight Time",
        "EST", "EDT", "Eastern Standard Time", "Eastern Daylight Time",
        "CST", "CDT", "Central Standard Time", "Central Daylight Time",
        "CST", "CDT", "Central Standard Time", "Central Daylight Time",
        "MST", "MDT", "Mountain Standard Time", "Mountain Daylight Time",
        "MST", "MDT", "Mountain Standard Time", "Mountain Daylight Time",
        "PST", "PDT", "Pacific Standard Time", "Pacific Daylight Time",
        "PST", "PDT", "Pacific Standard Time", "Pacific Daylight Time",
        "AEST", "AEDT", "Australian Eastern Standard Time", "Australian Eastern Daylight Time"
    };
    // Daylight rules as SimpleTimeZone takes them: start month, day, day of week, time, end
    // month, day, day of week, time (wall clock), savings.
    private static final int[] RULE_NONE = null;
    private static final int[] RULE_US = {
        Calendar.MARCH, 8, -Calendar.SUNDAY, 2 * ONE_HOUR,
        Calendar.NOVEMBER, 1, -Calendar.SUNDAY, 2 * ONE_HOUR, ONE_HOUR
    };
    private static final int[] RULE_EU_WET = {
        Calendar.MARCH, -1, Calendar.SUNDAY, ONE_HOUR,
        Calendar.OCTOBER, -1, Calendar.SUNDAY, 2 * ONE_HOUR, ONE_HOUR
    };
    private static final int[] RULE_EU_CET = {
        Calendar.MARCH, -1, Calendar.SUNDAY, 2 * ONE_HOUR,
        Calendar.OCTOBER, -1, Calendar.SUNDAY, 3 * ONE_HOUR, ONE_HOUR
    };
    private static final int[] RULE_AU = {
        Calendar.OCTOBER, 1, -Calendar.SUNDAY, 2 * ONE_HOUR,
        Calendar.APRIL, 1, -Calendar.SUNDAY, 3 * ONE_HOUR, ONE_HOUR
    };
    private static final int[][] ZONE_RULES = {
        RULE_NONE, RULE_NONE, RULE_NONE, RULE_NONE, RULE_NONE, RULE_NONE, RULE_NONE, RULE_NONE,
        RULE_NONE, RULE_EU_WET, RULE_EU_CET, RULE_EU_CET, RULE_EU_CET, RULE_US, RULE_NONE,
        RULE_US, RULE_US, RULE_US, RULE_NONE, RULE_US, RULE_US, RULE_AU
    };

    private static TimeZone defaultZone;

    private String ID;
    // Names for getDisplayName: standard short, daylight short, standard long, daylight long.
    String[] names;

    public TimeZone() {
    }

    // Called by the Jlet launcher before a program runs: the default zone is read again.
    public static void initialize() {
        defaultZone = null;
        getDefault();
    }

    public abstract int getOffset(int era, int year, int month, int day, int dayOfWeek,
                                  int milliseconds);

    // The offset from UTC at the given time, daylight saving included.
    public int getOffset(long date) {
        if (inDaylightTime(new Date(date))) {
            return getRawOffset() + getDSTSavings();
        }
        return getRawOffset();
    }

    public abstract void setRawOffset(int offsetMillis);

    public abstract int getRawOffset();

    public String getID() {
        return ID;
    }

    public void setID(String ID) {
        if (ID == null) {
            throw new NullPointerException();
        }
        this.ID = ID;
    }

    public final String getDisplayName() {
        return getDisplayName(false, LONG);
    }

    public String getDisplayName(boolean daylight, int style) {
        if (style != SHORT && style != LONG) {
            throw new IllegalArgumentException("Illegal style: " + style);
        }
        if (names == null) {
            return customName(getRawOffset() + (daylight ? getDSTSavings() : 0));
        }
        return names[(daylight ? 1 : 0) + (style == LONG ? 2 : 0)];
    }

    public int getDSTSavings() {
        return useDaylightTime() ? ONE_HOUR : 0;
    }

    public abstract boolean useDaylightTime();

    public abstract boolean inDaylightTime(Date date);

    public static synchronized TimeZone getTimeZone(String ID) {
        TimeZone zone = findZone(ID);
        if (zone == null) {
            zone = findZone(GMT_ID);
        }
        return zone;
    }

    private static TimeZone findZone(String ID) {
        if (ID == null) {
            throw new NullPointerException();
        }
        for (int i = 0; i < ZONE_IDS.length; i++) {
            if (ZONE_IDS[i].equals(ID)) {
                return makeZone(i, ID);
            }
        }
        return parseCustomZone(ID);
    }

    private static TimeZone makeZone(int i, String ID) {
        int raw = ZONE_OFFSETS[i] * 60 * 1000;
        int[] r = ZONE_RULES[i];
        SimpleTimeZone zone;
        if (r == null) {
            zone = new SimpleTimeZone(raw, ID);
        } else {
            zone = new SimpleTimeZone(raw, ID, r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7],
                                      r[8]);
        }
        zone.names = new String[4];
        System.arraycopy(ZONE_NAMES, 4 * i, zone.names, 0, 4);
        zone.wallResolution = true;
        return zone;
    }

    // "GMT" followed by a sign and hh, hh:mm or hhmm; normalised to "GMT+hh:mm".
    private static TimeZone parseCustomZone(String id) {
        int length = id.length();
        if (length < GMT_ID.length() + 2 || !id.startsWith(GMT_ID)) {
            return null;
        }
        int index = GMT_ID.length();
        boolean negative = false;
        char c = id.charAt(index++);
        if (c == '-') {
            negative = true;
        } else if (c != '+') {
            return null;
        }
        int hours = 0;
        int num = 0;
        int countDelim = 0;
        int len = 0;
        while (index < length) {
            c = id.charAt(index++);
            if (c == ':') {
                if (countDelim > 0 || len > 2) {
                    return null;
                }
                hours = num;
                countDelim++;
                num = 0;
                len = 0;
                continue;
            }
            if (c < '0' || c > '9') {
                return null;
            }
            num = num * 10 + (c - '0');
            len++;
        }
        if (countDelim == 0) {
            if (len <= 2) {
                hours = num;
                num = 0;
            } else {
                hours = num / 100;
                num %= 100;
            }
        } else if (len != 2) {
            return null;
        }
        if (hours > 23 || num > 59) {
            return null;
        }
        int offset = (hours * 60 + num) * 60 * 1000;
        if (negative) {
            offset = -offset;
        }
        String normalized = customName(offset);
        if (offset == 0) {
            normalized = negative ? "GMT-00:00" : "GMT+00:00";
        }
        return new SimpleTimeZone(offset, normalized);
    }

    static String customName(int offset) {
        StringBuffer sb = new StringBuffer("GMT");
        if (offset < 0) {
            sb.append('-');
            offset = -offset;
        } else {
            sb.append('+');
        }
        int minutes = offset / 60000;
        int hours = minutes / 60;
        minutes %= 60;
        sb.append((char) ('0' + hours / 10)).append((char) ('0' + hours % 10)).append(':');
        sb.append((char) ('0' + minutes / 10)).append((char) ('0' + minutes % 10));
        return sb.toString();
    }

    public static synchronized String[] getAvailableIDs(int rawOffset) {
        int n = 0;
        for (int i = 0; i < ZONE_IDS.length; i++) {
            if (ZONE_OFFSETS[i] * 60 * 1000 == rawOffset) {
                n++;
            }
        }
        String[] ids = new String[n];
        n = 0;
        for (int i = 0; i < ZONE_IDS.length; i++) {
            if (ZONE_OFFSETS[i] * 60 * 1000 == rawOffset) {
                ids[n++] = ZONE_IDS[i];
            }
        }
        return ids;
    }

    public static synchronized String[] getAvailableIDs() {
        String[] ids = new String[ZONE_IDS.length];
        System.arraycopy(ZONE_IDS, 0, ids, 0, ids.length);
        return ids;
    }

    public static synchronized TimeZone getDefault() {
        if (defaultZone == null) {
            String id = null;
            try {
                id = System.getProperty("user.timezone");
            } catch (RuntimeException e) {
            }
            if (id != null) {
                defaultZone = findZone(id);
            }
            if (defaultZone == null) {
                defaultZone = findZone(DEFAULT_ID);
            }
        }
        return defaultZone;
    }

    public static synchronized void setDefault(TimeZone zone) {
        defaultZone = zone;
    }

    public boolean hasSameRules(TimeZone other) {
        return other != null && getRawOffset() == other.getRawOffset()
            && useDaylightTime() == other.useDaylightTime();
    }

    // The daylight offset of a local wall time whose standard offset is gmtOffset: the one in
    // force at that standard time, as the JDK resolves zones of its own making.
    int wallDstOffset(long wall, int gmtOffset) {
        return getOffset(wall - gmtOffset) - getRawOffset();
    }
}
