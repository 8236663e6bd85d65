package diff;

// Character properties over ISO Latin-1 and case mapping of Greek and Cyrillic.
public class CharacterOps {
    public static void main(String[] args) {
        StringBuffer line = new StringBuffer();
        for (int c = 0; c < 256; c++) {
            char ch = (char) c;
            int bits = (Character.isLowerCase(ch) ? 1 : 0) | (Character.isUpperCase(ch) ? 2 : 0)
                       | (Character.isDigit(ch) ? 4 : 0) | (Character.isLetter(ch) ? 8 : 0)
                       | (Character.isLetterOrDigit(ch) ? 16 : 0)
                       | (Character.isWhitespace(ch) ? 32 : 0)
                       | (Character.isSpaceChar(ch) ? 64 : 0)
                       | (Character.isISOControl(ch) ? 128 : 0)
                       | (Character.isJavaIdentifierStart(ch) ? 256 : 0)
                       | (Character.isJavaIdentifierPart(ch) ? 512 : 0);
            line.append(c).append(':').append(bits).append(',');
            line.append((int) Character.toUpperCase(ch)).append(',');
            line.append((int) Character.toLowerCase(ch)).append(',');
            line.append(Character.digit(ch, 16)).append(',');
            line.append(Character.digit(ch, 36)).append(' ');
            if (c % 8 == 7) {
                System.out.println(line.toString());
                line.setLength(0);
            }
        }
        String greek = "\u0391\u03b2\u03a3\u03c2\u03ac\u0416\u0436\u0401\u0451\uff21\uff41";
        for (int i = 0; i < greek.length(); i++) {
            char ch = greek.charAt(i);
            System.out.println((int) ch + " " + (int) Character.toUpperCase(ch) + " "
                               + (int) Character.toLowerCase(ch) + " " + Character.isUpperCase(ch)
                               + " " + Character.isLowerCase(ch) + " " + Character.isLetter(ch));
        }
        char[] digits = {'\u0660', '\u0969', '\uff15', '7', 'z', 'Z', '\uff3a'};
        for (int i = 0; i < digits.length; i++) {
            System.out.println("digit " + Character.digit(digits[i], 10) + " "
                               + Character.digit(digits[i], 36) + " "
                               + Character.isDigit(digits[i]));
        }
        for (int r = 0; r < 40; r += 7) {
            System.out.println("forDigit " + (int) Character.forDigit(r, 36) + " "
                               + (int) Character.forDigit(r, 10) + " "
                               + (int) Character.forDigit(3, r));
        }
        Character a = new Character('a');
        System.out.println(a + " " + a.charValue() + " " + a.hashCode() + " "
                           + a.equals(new Character('a')) + " "
                           + a.compareTo(new Character('c')) + " " + Character.MAX_RADIX);
    }
}
