package org.kwis.msp.lcdui;

// A font of the handset's font library, named by face, style and size. The metrics come from
// the library through the natives; every Font of one face, style and size is the same object.
public class Font {
    public static final int FACE_SYSTEM = 0;
    public static final int FACE_MONOSPACE = 32;
    public static final int FACE_PROPORTIONAL = 64;

    public static final int STYLE_PLAIN = 0;
    public static final int STYLE_BOLD = 1;
    public static final int STYLE_ITALIC = 2;
    public static final int STYLE_UNDERLINED = 4;

    public static final int SIZE_SMALL = 8;
    public static final int SIZE_MEDIUM = 0;
    public static final int SIZE_LARGE = 16;

    // The natives read these by position: keep their order.
    int style;
    int size;
    int face;

    // Three faces, eight style combinations, three sizes.
    private static final Font[] fonts = new Font[3 * 8 * 3];
    private static final Font defaultFont = getFont(FACE_SYSTEM, STYLE_PLAIN, SIZE_MEDIUM);

    private Font(int face, int style, int size) {
        this.face = face;
        this.style = style;
        this.size = size;
    }

    public static Font getDefaultFont() {
        return defaultFont;
    }

    public static Font getFont(int face, int style, int size) {
        int faceIndex;
        if (face == FACE_SYSTEM) {
            faceIndex = 0;
        } else if (face == FACE_MONOSPACE) {
            faceIndex = 1;
        } else if (face == FACE_PROPORTIONAL) {
            faceIndex = 2;
        } else {
            throw new IllegalArgumentException("Unsupported face");
        }
        if ((style & ~(STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINED)) != 0) {
            throw new IllegalArgumentException("Illegal style");
        }
        int sizeIndex;
        if (size == SIZE_MEDIUM) {
            sizeIndex = 0;
        } else if (size == SIZE_SMALL) {
            sizeIndex = 1;
        } else if (size == SIZE_LARGE) {
            sizeIndex = 2;
        } else {
            throw new IllegalArgumentException("Unsupported size");
        }
        int index = (faceIndex * 8 + style) * 3 + sizeIndex;
        synchronized (fonts) {
            Font f = fonts[index];
            if (f == null) {
                f = new Font(face, style, size);
                fonts[index] = f;
            }
            return f;
        }
    }

    public int getFace() {
        return face;
    }

    public int getStyle() {
        return style;
    }

    public int getSize() {
        return size;
    }

    public boolean isPlain() {
        return style == STYLE_PLAIN;
    }

    public boolean isBold() {
        return (style & STYLE_BOLD) != 0;
    }

    public boolean isItalic() {
        return (style & STYLE_ITALIC) != 0;
    }

    public boolean isUnderlined() {
        return (style & STYLE_UNDERLINED) != 0;
    }

    public native int charWidth(char ch);

    public native int charsWidth(char[] ch, int offset, int length);

    public native int stringWidth(String str);

    public native int substringWidth(String str, int offset, int len);

    // The distance from the top of a line of text to its baseline.
    public native int getBaselinePosition();

    // The line height: the font library's height and one pixel of spacing.
    public native int getHeight();
}
