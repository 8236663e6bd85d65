package org.kwis.msp.lwc;

// Which characters a text takes: any, digits, a phone number, an e-mail address or a URL;
// PASSWORD on top hides what is shown. A text component inserts only what accept lets in.
public class ConstraintChecker {
    public static final int ANY = 0;
    public static final int NUMERIC = 1;
    public static final int PHONENUMBER = 2;
    public static final int EMAILADDR = 3;
    public static final int URL = 4;
    public static final int CONSTRAINT_MASK = 0xFFFF;
    public static final int PASSWORD = 0x10000;

    private final int constraints;

    public ConstraintChecker(int constraints) {
        int kind = constraints & CONSTRAINT_MASK;
        if (kind < ANY || kind > URL) {
            throw new IllegalArgumentException("constraints " + constraints);
        }
        this.constraints = constraints;
    }

    public int getConstraints() {
        return constraints;
    }

    // Whether c may go in at position index of text.
    public boolean accept(String text, int index, char c) {
        switch (constraints & CONSTRAINT_MASK) {
        case NUMERIC:
            return (c >= '0' && c <= '9') || (c == '-' && index == 0 && text.indexOf('-') < 0);
        case PHONENUMBER:
            return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == '+' || c == '-';
        case EMAILADDR:
        case URL:
            return c > ' ' && c < 0x7F;
        default:
            return c >= ' ' && c != 0x7F;
        }
    }

    // What of inserted may go in at index of text, in order.
    public String filter(String text, int index, String inserted) {
        StringBuffer kept = new StringBuffer(inserted.length());
        String sofar = text;
        for (int i = 0; i < inserted.length(); i++) {
            char c = inserted.charAt(i);
            if (accept(sofar, index, c)) {
                kept.append(c);
                sofar = sofar.substring(0, index) + c + sofar.substring(index);
                index++;
            }
        }
        return kept.toString();
    }
}
