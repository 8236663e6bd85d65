package org.kwis.msp.lcdui;

// Draws into the screen or into a mutable image. The state methods only change the fields
// below; the drawing natives read them at every call and draw through the graphics engine.
public class Graphics {
    public static final int HCENTER = 1;
    public static final int VCENTER = 2;
    public static final int LEFT = 4;
    public static final int RIGHT = 8;
    public static final int TOP = 0;
    public static final int BOTTOM = 32;
    public static final int BASELINE = 64;

    public static final int SOLID = 0;
    public static final int DOTTED = 1;

    // The natives read these by position: keep their order.
    int transX;
    int transY;
    int clipX1; // the clip in target coordinates, right and bottom exclusive
    int clipX2;
    int clipY1;
    int clipY2;
    int rgb;
    int gray;
    int style;
    int alpha; // blend level: 0..254 blends, 255 draws opaque
    int mode; // non-zero: exclusive-or drawing
    Font ft;
    Image img; // null: the screen
    int w; // size of the target
    int h;

    // The graphics of a display: the clip stays empty until reset().
    Graphics(int width, int height) {
        alpha = 255;
        ft = Font.getDefaultFont();
        w = width;
        h = height;
    }

    // The graphics of an image, clipped to a rectangle of it.
    Graphics(Image image, int x, int y, int width, int height) {
        alpha = 255;
        ft = Font.getDefaultFont();
        img = image;
        clipX1 = x;
        clipY1 = y;
        clipX2 = x + width;
        clipY2 = y + height;
        w = image.w;
        h = image.h;
    }

    public void reset() {
        transX = 0;
        transY = 0;
        style = SOLID;
        clipX1 = 0;
        clipY1 = 0;
        clipX2 = w;
        clipY2 = h;
        rgb = 0;
        gray = 0;
        mode = 0;
        ft = Font.getDefaultFont();
        alpha = 255;
    }

    public void translate(int x, int y) {
        transX += x;
        transY += y;
    }

    public int getTranslateX() {
        return transX;
    }

    public int getTranslateY() {
        return transY;
    }

    public void clipRect(int x, int y, int width, int height) {
        int x1 = x + transX;
        int y1 = y + transY;
        int x2 = x1 + width;
        int y2 = y1 + height;
        if (x1 > clipX1) {
            clipX1 = x1;
        }
        if (y1 > clipY1) {
            clipY1 = y1;
        }
        if (x2 < clipX2) {
            clipX2 = x2;
        }
        if (y2 < clipY2) {
            clipY2 = y2;
        }
    }

    public void setClip(int x, int y, int width, int height) {
        clipX1 = x + transX;
        clipY1 = y + transY;
        clipX2 = clipX1 + width;
        clipY2 = clipY1 + height;
    }

    public int getClipX() {
        return clipX1 - transX;
    }

    public int getClipY() {
        return clipY1 - transY;
    }

    public int getClipWidth() {
        int width = clipX2 - clipX1;
        return width > 0 ? width : 0;
    }

    public int getClipHeight() {
        int height = clipY2 - clipY1;
        return height > 0 ? height : 0;
    }

    public void setColor(int RGB) {
        rgb = RGB & 0xFFFFFF;
    }

    public void setColor(int red, int green, int blue) {
        if (red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255) {
            throw new IllegalArgumentException();
        }
        rgb = red << 16 | green << 8 | blue;
    }

    public int getColor() {
        return rgb;
    }

    public int getRedComponent() {
        return (rgb >> 16) & 0xFF;
    }

    public int getGreenComponent() {
        return (rgb >> 8) & 0xFF;
    }

    public int getBlueComponent() {
        return rgb & 0xFF;
    }

    public void setGrayScale(int value) {
        if (value < 0 || value > 255) {
            throw new IllegalArgumentException("Gray value out of range");
        }
        rgb = value << 16 | value << 8 | value;
    }

    public int getGrayScale() {
        return (76 * getRedComponent() + 150 * getGreenComponent() + 29 * getBlueComponent()) >> 8;
    }

    public void setFont(Font font) {
        ft = font == null ? Font.getDefaultFont() : font;
    }

    public Font getFont() {
        return ft;
    }

    public void setStrokeStyle(int s) {
        if (s != SOLID && s != DOTTED) {
            throw new IllegalArgumentException("invalid line style");
        }
        style = s;
    }

    public int getStrokeStyle() {
        return style;
    }

    // Levels 0..254 blend with what is drawn over; 255, and any value outside 0..255, draw opaque.
    public void setAlpha(int level) {
        alpha = level >= 0 && level <= 255 ? level : 255;
    }

    public int getAlpha() {
        return alpha;
    }

    public void setXORMode(boolean on) {
        mode = on ? 1 : 0;
    }

    public native void drawChar(char character, int x, int y, int anchor);

    public native void drawChars(char[] data, int offset, int length, int x, int y, int anchor);

    public native void drawString(String str, int x, int y, int anchor);

    public native void drawSubstring(String str, int offset, int len, int x, int y, int anchor);

    public native void drawImage(Image img, int x, int y, int anchor);

    public native void drawLine(int x1, int y1, int x2, int y2);

    public void drawRect(int x, int y, int width, int height) {
        drawRoundRect(x, y, width, height, 0, 0);
    }

    public void fillRect(int x, int y, int width, int height) {
        fillRoundRect(x, y, width, height, 0, 0);
    }

    public native void drawRoundRect(int x, int y, int width, int height, int arcWidth,
                                     int arcHeight);

    public native void fillRoundRect(int x, int y, int width, int height, int arcWidth,
                                     int arcHeight);

    public void drawArc(int x, int y, int width, int height, int startAngle, int arcAngle) {
        arc(x, y, width, height, startAngle, arcAngle, false);
    }

    public void fillArc(int x, int y, int width, int height, int startAngle, int arcAngle) {
        arc(x, y, width, height, startAngle, arcAngle, true);
    }

    private native void arc(int x, int y, int width, int height, int startAngle, int arcAngle,
                            boolean fill);

    public native void drawPolygon(int[] xPoints, int[] yPoints);

    public native void setPixel(int x, int y);

    // The pixel as 0xRRGGBB; the clip does not apply.
    public native int getPixel(int x, int y);

    // Moves the width x height block at (sx, sy) to (dx, dy).
    public void copyArea(int dx, int dy, int sx, int sy, int width, int height) {
        copyArea0(dx, dy, sx, sy, width, height);
    }

    private native void copyArea0(int dx, int dy, int sx, int sy, int width, int height);

    // Display pixels (two bytes each), rows scanlength bytes apart.
    public native void getPixels(int x, int y, int width, int height, byte[] data, int offset,
                                 int scanlength);

    public native void setPixels(int x, int y, int width, int height, byte[] data, int offset,
                                 int scanlength);

    // 0xRRGGBB words from element offset, rows scanlength bytes apart.
    public native void getRGBPixels(int x, int y, int width, int height, int[] rgbData, int offset,
                                    int scanlength);

    public native void setRGBPixels(int x, int y, int width, int height, int[] rgbData, int offset,
                                    int scanlength);

    // The area as a 24-bit BMP file; the translation does not apply. Null when memory runs out.
    public native byte[] encodeImage(int x, int y, int width, int height);
}
