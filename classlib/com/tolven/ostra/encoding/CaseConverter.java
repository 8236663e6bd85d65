package com.tolven.ostra.encoding;

// Upper and lower case of the letters in a set's single-byte range, as Character maps them;
// a character outside the range, or whose other case lies outside it, stays as it is.
public abstract class CaseConverter {
    private final int limit;

    // The single-byte range: characters below limit.
    protected CaseConverter(int limit) {
        this.limit = limit;
    }

    public char toUpperCase(char c) {
        return within(c, Character.toUpperCase(c));
    }

    public char toLowerCase(char c) {
        return within(c, Character.toLowerCase(c));
    }

    public String toUpperCase(String s) {
        char[] chars = s.toCharArray();
        for (int i = 0; i < chars.length; i++) {
            chars[i] = toUpperCase(chars[i]);
        }
        return new String(chars);
    }

    public String toLowerCase(String s) {
        char[] chars = s.toCharArray();
        for (int i = 0; i < chars.length; i++) {
            chars[i] = toLowerCase(chars[i]);
        }
        return new String(chars);
    }

    private char within(char c, char mapped) {
        return c < limit && mapped < limit ? mapped : c;
    }
}
