package java.lang;

// Character properties are exact for ISO Latin-1 and cover the letter, digit and case blocks
// that handset text uses beyond it (Latin Extended-A, Greek, Cyrillic, Hebrew, Arabic, Thai,
// Hangul, kana, CJK ideographs and the fullwidth forms).
public final class Character {
    public static final int MIN_RADIX = 2;
    public static final int MAX_RADIX = 36;
    public static final char MIN_VALUE = '\u0000';
    public static final char MAX_VALUE = '\uffff';

    // First characters of the Unicode decimal-digit runs of ten (0 to 9 each).
    private static final char[] digitZeros = {
        '\u0030', '\u0660', '\u06f0', '\u07c0', '\u0966', '\u09e6', '\u0a66', '\u0ae6', '\u0b66',
        '\u0be6', '\u0c66', '\u0ce6', '\u0d66', '\u0de6', '\u0e50', '\u0ed0', '\u0f20', '\u1040',
        '\u1090', '\u17e0', '\u1810', '\u1946', '\u19d0', '\u1a80', '\u1a90', '\u1b50', '\u1bb0',
        '\u1c40', '\u1c50', '\ua620', '\ua8d0', '\ua900', '\ua9d0', '\ua9f0', '\uaa50', '\uabf0',
        '\uff10'
    };

    // Inclusive ranges of letters above Latin-1 (pairs of first and last).
    private static final char[] letterRanges = {
        '\u0100', '\u024f', '\u0250', '\u02af', '\u0386', '\u0386', '\u0388', '\u038a',
        '\u038c', '\u038c', '\u038e', '\u03a1', '\u03a3', '\u03ce', '\u0400', '\u0481',
        '\u048a', '\u04ff', '\u05d0', '\u05ea', '\u0621', '\u063a', '\u0641', '\u064a',
        '\u0e01', '\u0e30', '\u1100', '\u11ff', '\u3041', '\u3096', '\u30a1', '\u30fa',
        '\u3131', '\u318e', '\u3400', '\u4db5', '\u4e00', '\u9fa5', '\uac00', '\ud7a3',
        '\uf900', '\ufa2d', '\uff21', '\uff3a', '\uff41', '\uff5a', '\uff66', '\uffdc'
    };

    private final char value;

    public Character(char value) {
        this.value = value;
    }

    public char charValue() {
        return value;
    }

    public int hashCode() {
        return (int) value;
    }

    public boolean equals(Object obj) {
        return obj instanceof Character && value == ((Character) obj).charValue();
    }

    public String toString() {
        return String.valueOf(value);
    }

    public static String toString(char c) {
        return String.valueOf(c);
    }

    public int compareTo(Character anotherCharacter) {
        return value - anotherCharacter.value;
    }

    public int compareTo(Object o) {
        return compareTo((Character) o);
    }

    public static boolean isLowerCase(char ch) {
        if (ch < 0x100) {
            return (ch >= 'a' && ch <= 'z') || ch == '\u00aa' || ch == '\u00b5' || ch == '\u00ba'
                || (ch >= '\u00df' && ch != '\u00f7');
        }
        return toUpperCase(ch) != ch || ch == '\u0138' || ch == '\u0149' || ch == '\u0390'
            || ch == '\u03b0';
    }

    public static boolean isUpperCase(char ch) {
        if (ch < 0x100) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= '\u00c0' && ch <= '\u00de' && ch != '\u00d7');
        }
        return toLowerCase(ch) != ch;
    }

    public static boolean isTitleCase(char ch) {
        return ch == '\u01c5' || ch == '\u01c8' || ch == '\u01cb' || ch == '\u01f2';
    }

    public static char toLowerCase(char ch) {
        if (ch < 0x80) {
            return ch >= 'A' && ch <= 'Z' ? (char) (ch + 32) : ch;
        }
        if (ch < 0x100) {
            return ch >= '\u00c0' && ch <= '\u00de' && ch != '\u00d7' ? (char) (ch + 32) : ch;
        }
        if (ch < 0x180) {
            if (ch == '\u0130') {
                return 'i';
            }
            if (ch == '\u0178') {
                return '\u00ff';
            }
            if (ch == '\u0138' || ch == '\u0149') {
                return ch;
            }
            return isExtendedAUpper(ch) ? (char) (ch + 1) : ch;
        }
        if (ch >= '\u0391' && ch <= '\u03ab' && ch != '\u03a2') {
            return (char) (ch + 32);
        }
        if (ch == '\u0386') {
            return '\u03ac';
        }
        if (ch >= '\u0388' && ch <= '\u038a') {
            return (char) (ch + 37);
        }
        if (ch == '\u038c') {
            return '\u03cc';
        }
        if (ch == '\u038e' || ch == '\u038f') {
            return (char) (ch + 63);
        }
        if (ch >= '\u0410' && ch <= '\u042f') {
            return (char) (ch + 32);
        }
        if (ch >= '\u0400' && ch <= '\u040f') {
            return (char) (ch + 80);
        }
        if (ch >= '\uff21' && ch <= '\uff3a') {
            return (char) (ch + 32);
        }
        return ch;
    }

    public static char toUpperCase(char ch) {
        if (ch < 0x80) {
            return ch >= 'a' && ch <= 'z' ? (char) (ch - 32) : ch;
        }
        if (ch < 0x100) {
            if (ch == '\u00b5') {
                return '\u039c';
            }
            if (ch == '\u00ff') {
                return '\u0178';
            }
            return ch >= '\u00e0' && ch != '\u00f7' ? (char) (ch - 32) : ch;
        }
        if (ch < 0x180) {
            if (ch == '\u0131') {
                return 'I';
            }
            if (ch == '\u017f') {
                return 'S';
            }
            if (ch == '\u0130' || ch == '\u0138' || ch == '\u0149' || ch == '\u0178') {
                return ch;
            }
            return isExtendedAUpper(ch) ? ch : (char) (ch - 1);
        }
        if (ch >= '\u03b1' && ch <= '\u03cb') {
            return ch == '\u03c2' ? '\u03a3' : (char) (ch - 32);
        }
        if (ch == '\u03ac') {
            return '\u0386';
        }
        if (ch >= '\u03ad' && ch <= '\u03af') {
            return (char) (ch - 37);
        }
        if (ch == '\u03cc') {
            return '\u038c';
        }
        if (ch == '\u03cd' || ch == '\u03ce') {
            return (char) (ch - 63);
        }
        if (ch >= '\u0430' && ch <= '\u044f') {
            return (char) (ch - 32);
        }
        if (ch >= '\u0450' && ch <= '\u045f') {
            return (char) (ch - 80);
        }
        if (ch >= '\uff41' && ch <= '\uff5a') {
            return (char) (ch - 32);
        }
        return ch;
    }

    public static char toTitleCase(char ch) {
        if (ch >= '\u01c4' && ch <= '\u01cc') {
            return (char) (ch - (ch - '\u01c4') % 3 + 1);
        }
        if (ch >= '\u01f1' && ch <= '\u01f3') {
            return '\u01f2';
        }
        return toUpperCase(ch);
    }

    // Latin Extended-A pairs its capitals and small letters, the capital first except in
    // U+0139..U+0148 and U+0179..U+017E.
    private static boolean isExtendedAUpper(char ch) {
        if ((ch >= '\u0139' && ch <= '\u0148') || (ch >= '\u0179' && ch <= '\u017e')) {
            return (ch & 1) == 1;
        }
        return (ch & 1) == 0;
    }

    public static boolean isDigit(char ch) {
        if (ch <= '9') {
            return ch >= '0';
        }
        return digitValue(ch) >= 0;
    }

    private static int digitValue(char ch) {
        for (int i = 0; i < digitZeros.length; i++) {
            int d = ch - digitZeros[i];
            if (d >= 0 && d <= 9) {
                return d;
            }
        }
        return -1;
    }

    public static boolean isLetter(char ch) {
        if (ch < 0x100) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '\u00aa'
                || ch == '\u00b5' || ch == '\u00ba'
                || (ch >= '\u00c0' && ch != '\u00d7' && ch != '\u00f7');
        }
        for (int i = 0; i < letterRanges.length; i += 2) {
            if (ch < letterRanges[i]) {
                return false;
            }
            if (ch <= letterRanges[i + 1]) {
                return true;
            }
        }
        return false;
    }

    public static boolean isLetterOrDigit(char ch) {
        return isLetter(ch) || isDigit(ch);
    }

    public static boolean isJavaIdentifierStart(char ch) {
        return isLetter(ch) || isCurrencySymbol(ch) || ch == '_' || ch == '\u203f'
            || ch == '\u2040';
    }

    public static boolean isJavaIdentifierPart(char ch) {
        return isJavaIdentifierStart(ch) || isDigit(ch) || isIdentifierIgnorable(ch);
    }

    private static boolean isCurrencySymbol(char ch) {
        return ch == '$' || (ch >= '\u00a2' && ch <= '\u00a5') || (ch >= '\u20a0' && ch <= '\u20bf')
            || ch == '\uffe0' || ch == '\uffe1' || ch == '\uffe5' || ch == '\uffe6';
    }

    public static boolean isIdentifierIgnorable(char ch) {
        return (ch <= '\u0008') || (ch >= '\u000e' && ch <= '\u001b')
            || (ch >= '\u007f' && ch <= '\u009f') || ch == '\u00ad'
            || (ch >= '\u200b' && ch <= '\u200f') || (ch >= '\u202a' && ch <= '\u202e')
            || (ch >= '\u2060' && ch <= '\u2064') || ch == '\ufeff';
    }

    public static boolean isSpace(char ch) {
        return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\f' || ch == '\r';
    }

    public static boolean isSpaceChar(char ch) {
        return ch == ' ' || ch == '\u00a0' || ch == '\u1680' || (ch >= '\u2000' && ch <= '\u200a')
            || ch == '\u2028' || ch == '\u2029' || ch == '\u202f' || ch == '\u205f'
            || ch == '\u3000';
    }

    public static boolean isWhitespace(char ch) {
        if (ch <= ' ') {
            return ch == ' ' || (ch >= '\t' && ch <= '\r') || (ch >= '\u001c' && ch <= '\u001f');
        }
        return isSpaceChar(ch) && ch != '\u00a0' && ch != '\u2007' && ch != '\u202f';
    }

    public static boolean isISOControl(char ch) {
        return ch <= '\u001f' || (ch >= '\u007f' && ch <= '\u009f');
    }

    public static int digit(char ch, int radix) {
        if (radix < MIN_RADIX || radix > MAX_RADIX) {
            return -1;
        }
        int value = -1;
        if (ch >= '0' && ch <= '9') {
            value = ch - '0';
        } else if (ch >= 'a' && ch <= 'z') {
            value = ch - 'a' + 10;
        } else if (ch >= 'A' && ch <= 'Z') {
            value = ch - 'A' + 10;
        } else if (ch >= '\uff21' && ch <= '\uff3a') {
            value = ch - '\uff21' + 10;
        } else if (ch >= '\uff41' && ch <= '\uff5a') {
            value = ch - '\uff41' + 10;
        } else if (ch > '\u00ff') {
            value = digitValue(ch);
        }
        return value < radix ? value : -1;
    }

    public static int getNumericValue(char ch) {
        int value = digit(ch, MAX_RADIX);
        if (value >= 0) {
            return value;
        }
        switch (ch) {
        case '\u00b2':
            return 2;
        case '\u00b3':
            return 3;
        case '\u00b9':
            return 1;
        case '\u00bc':
        case '\u00bd':
        case '\u00be':
            return -2;
        default:
            return -1;
        }
    }

    public static char forDigit(int digit, int radix) {
        if (digit >= radix || digit < 0 || radix < MIN_RADIX || radix > MAX_RADIX) {
            return '\0';
        }
        return digit < 10 ? (char) ('0' + digit) : (char) ('a' - 10 + digit);
    }
}
