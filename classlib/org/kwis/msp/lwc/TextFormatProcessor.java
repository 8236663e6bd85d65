package org.kwis.msp.lwc;

// How a text shows: a password as one '*' a character, a phone number in groups (3-4-4
// digits, 3-3-4 for ten), anything else as it is.
public class TextFormatProcessor {
    public TextFormatProcessor() {
    }

    public String format(String text, int constraints) {
        if ((constraints & ConstraintChecker.PASSWORD) != 0) {
            StringBuffer mask = new StringBuffer(text.length());
            for (int i = 0; i < text.length(); i++) {
                mask.append('*');
            }
            return mask.toString();
        }
        if ((constraints & ConstraintChecker.CONSTRAINT_MASK) == ConstraintChecker.PHONENUMBER
            && text.length() > 3 && allDigits(text)) {
            int n = text.length();
            int first = 3;
            int second = n <= 7 ? n : n == 10 ? 6 : Math.min(n, 7);
            StringBuffer grouped = new StringBuffer(text.substring(0, first));
            grouped.append('-').append(text.substring(first, second));
            if (second < n) {
                grouped.append('-').append(text.substring(second));
            }
            return grouped.toString();
        }
        return text;
    }

    private static boolean allDigits(String text) {
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c < '0' || c > '9') {
                return false;
            }
        }
        return true;
    }
}
