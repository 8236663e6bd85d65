package com.tolven.dateformat;

import java.util.Calendar;
import java.util.Date;
import java.util.GregorianCalendar;
import java.util.TimeZone;

// Date and time texts in English, with the pattern letters of the JDK's SimpleDateFormat:
// G y M d h H m s S E D F w W a k K z Z, text in single quotes, '' for a quote.
public class DateFormat {
    private static final String[] SHORT_DAYS = {
        "Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"
    };
    private static final String[] DAYS = {
        "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"
    };
    private static final String[] SHORT_MONTHS = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"
    };
    private static final String[] MONTHS = {
        "January", "February", "March", "April", "May", "June", "July", "August", "September",
        "October", "November", "December"
    };

    private DateFormat() {
    }

    public static String toString(Date date) {
        Calendar c = new GregorianCalendar();
        c.setTime(date);
        StringBuffer sb = new StringBuffer(28);
        sb.append(SHORT_DAYS[c.get(Calendar.DAY_OF_WEEK) - 1]).append(' ');
        sb.append(SHORT_MONTHS[c.get(Calendar.MONTH)]).append(' ');
        pad(sb, c.get(Calendar.DAY_OF_MONTH), 2).append(' ');
        pad(sb, c.get(Calendar.HOUR_OF_DAY), 2).append(':');
        pad(sb, c.get(Calendar.MINUTE), 2).append(':');
        pad(sb, c.get(Calendar.SECOND), 2).append(' ');
        sb.append(zoneName(c, false)).append(' ');
        int year = c.get(Calendar.YEAR);
        sb.append(c.get(Calendar.ERA) == GregorianCalendar.BC ? 1 - year : year);
        return sb.toString();
    }

    public static String toGMTString(Date date) {
        Calendar c = new GregorianCalendar(TimeZone.getTimeZone("GMT"));
        c.setTime(date);
        StringBuffer sb = new StringBuffer(28);
        sb.append(c.get(Calendar.DAY_OF_MONTH)).append(' ');
        sb.append(SHORT_MONTHS[c.get(Calendar.MONTH)]).append(' ');
        int year = c.get(Calendar.YEAR);
        sb.append(c.get(Calendar.ERA) == GregorianCalendar.BC ? 1 - year : year).append(' ');
        pad(sb, c.get(Calendar.HOUR_OF_DAY), 2).append(':');
        pad(sb, c.get(Calendar.MINUTE), 2).append(':');
        pad(sb, c.get(Calendar.SECOND), 2).append(" GMT");
        return sb.toString();
    }

    public static String format(Date date, String pattern) {
        Calendar c = new GregorianCalendar();
        c.setTime(date);
        return format(c, pattern);
    }

    public static String format(Calendar c, String pattern) {
        StringBuffer sb = new StringBuffer();
        int length = pattern.length();
        int i = 0;
        while (i < length) {
            char ch = pattern.charAt(i);
            if (ch == '\'') {
                if (i + 1 < length && pattern.charAt(i + 1) == '\'') {
                    sb.append('\'');
                    i += 2;
                    continue;
                }
                i++;
                while (i < length) {
                    char q = pattern.charAt(i);
                    if (q == '\'') {
                        if (i + 1 < length && pattern.charAt(i + 1) == '\'') {
                            sb.append('\'');
                            i += 2;
                            continue;
                        }
                        i++;
                        break;
                    }
                    sb.append(q);
                    i++;
                }
                continue;
            }
            if ((ch < 'a' || ch > 'z') && (ch < 'A' || ch > 'Z')) {
                sb.append(ch);
                i++;
                continue;
            }
            int count = 1;
            while (i + count < length && pattern.charAt(i + count) == ch) {
                count++;
            }
            field(sb, c, ch, count);
            i += count;
        }
        return sb.toString();
    }

    private static void field(StringBuffer sb, Calendar c, char letter, int count) {
        switch (letter) {
        case 'G':
            sb.append(c.get(Calendar.ERA) == GregorianCalendar.AD ? "AD" : "BC");
            break;
        case 'y': {
            int year = c.get(Calendar.YEAR);
            if (count == 2) {
                pad(sb, year % 100, 2);
            } else {
                pad(sb, year, count);
            }
            break;
        }
        case 'M': {
            int month = c.get(Calendar.MONTH);
            if (count >= 4) {
                sb.append(MONTHS[month]);
            } else if (count == 3) {
                sb.append(SHORT_MONTHS[month]);
            } else {
                pad(sb, month + 1, count);
            }
            break;
        }
        case 'd':
            pad(sb, c.get(Calendar.DAY_OF_MONTH), count);
            break;
        case 'h': {
            int hour = c.get(Calendar.HOUR);
            pad(sb, hour == 0 ? 12 : hour, count);
            break;
        }
        case 'H':
            pad(sb, c.get(Calendar.HOUR_OF_DAY), count);
            break;
        case 'k': {
            int hour = c.get(Calendar.HOUR_OF_DAY);
            pad(sb, hour == 0 ? 24 : hour, count);
            break;
        }
        case 'K':
            pad(sb, c.get(Calendar.HOUR), count);
            break;
        case 'm':
            pad(sb, c.get(Calendar.MINUTE), count);
            break;
        case 's':
            pad(sb, c.get(Calendar.SECOND), count);
            break;
        case 'S':
            pad(sb, c.get(Calendar.MILLISECOND), count);
            break;
        case 'E': {
            int day = c.get(Calendar.DAY_OF_WEEK) - 1;
            sb.append(count >= 4 ? DAYS[day] : SHORT_DAYS[day]);
            break;
        }
        case 'D':
            pad(sb, c.get(Calendar.DAY_OF_YEAR), count);
            break;
        case 'F':
            pad(sb, c.get(Calendar.DAY_OF_WEEK_IN_MONTH), count);
            break;
        case 'w':
            pad(sb, c.get(Calendar.WEEK_OF_YEAR), count);
            break;
        case 'W':
            pad(sb, c.get(Calendar.WEEK_OF_MONTH), count);
            break;
        case 'a':
            sb.append(c.get(Calendar.AM_PM) == Calendar.AM ? "AM" : "PM");
            break;
        case 'z':
            sb.append(zoneName(c, count >= 4));
            break;
        case 'Z': {
            int offset = (c.get(Calendar.ZONE_OFFSET) + c.get(Calendar.DST_OFFSET)) / 60000;
            sb.append(offset < 0 ? '-' : '+');
            if (offset < 0) {
                offset = -offset;
            }
            pad(sb, offset / 60, 2);
            pad(sb, offset % 60, 2);
            break;
        }
        default:
            throw new IllegalArgumentException("Illegal pattern character '" + letter + "'");
        }
    }

    private static String zoneName(Calendar c, boolean full) {
        boolean daylight = c.get(Calendar.DST_OFFSET) != 0;
        return c.getTimeZone().getDisplayName(daylight, full ? TimeZone.LONG : TimeZone.SHORT);
    }

    private static StringBuffer pad(StringBuffer sb, int value, int width) {
        String digits = String.valueOf(value);
        for (int n = digits.length(); n < width; n++) {
            sb.append('0');
        }
        return sb.append(digits);
    }
}
