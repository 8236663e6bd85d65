package lcdui;

import org.kwis.msp.lcdui.Font;
import org.kwis.msp.lcdui.Graphics;
import org.kwis.msp.lcdui.Image;

// Every Graphics primitive, anchor, clip and translate case, drawn into a fresh white image
// in black and printed as art (see Art); cases that must throw print the exception. As a
// scene, the same cases draw into cells of one target instead (the screen, or an image of its
// size), and what they note is collected.
public class DrawCases {
    static Image img;
    static Graphics g;

    // The scene's target while one is drawn, the next cell and the notes.
    static Graphics scene;
    static int cell;
    static StringBuffer notes;
    static final int CELL_W = 20;
    static final int CELL_H = 16;
    static final int COLUMNS = 12;
    static int cellW;
    static int cellH;

    static void begin(int w, int h) {
        if (scene != null) {
            cellW = w;
            cellH = h;
            g = scene;
            g.reset();
            g.translate(cell % COLUMNS * CELL_W, cell / COLUMNS * CELL_H);
            g.clipRect(0, 0, w, h);
            cell++;
            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, w, h);
            g.setColor(0);
            return;
        }
        img = Art.blank(w, h);
        g = img.getGraphics();
        g.setColor(0);
    }

    static void begin() {
        begin(12, 12);
    }

    // In a scene, a note says which cell holds the case: "cell <index> <w> <h> <name>".
    static void end(String name) {
        if (scene == null) {
            Art.print(name, img);
        } else {
            notes.append("cell ").append(cell - 1).append(' ').append(cellW).append(' ')
                .append(cellH).append(' ').append(name).append('\n');
        }
    }

    static void note(String name, String text) {
        if (scene != null) {
            notes.append(name).append(": ").append(text).append('\n');
        } else {
            Art.note(name, text);
        }
    }

    // Draws every case into cells of target (reset first) and answers what they noted.
    public static String scene(Graphics target) {
        scene = target;
        cell = 0;
        notes = new StringBuffer();
        target.reset();
        target.setColor(0x808080);
        target.fillRect(0, 0, target.getClipWidth(), target.getClipHeight());
        all();
        scene = null;
        return notes.toString();
    }

    static String thrown(Throwable t) {
        if (t instanceof IllegalArgumentException) return "IllegalArgumentException";
        if (t instanceof StringIndexOutOfBoundsException) return "StringIndexOutOfBoundsException";
        if (t instanceof ArrayIndexOutOfBoundsException) return "ArrayIndexOutOfBoundsException";
        if (t instanceof NullPointerException) return "NullPointerException";
        if (t instanceof IllegalStateException) return "IllegalStateException";
        return "other";
    }

    static void lines() {
        begin(); g.drawLine(1, 2, 8, 2); end("line horizontal");
        begin(); g.drawLine(3, 1, 3, 6); end("line vertical");
        begin(); g.drawLine(1, 1, 5, 5); end("line diagonal");
        begin(); g.drawLine(4, 4, 4, 4); end("line point");
        begin(); g.drawLine(8, 3, 2, 3); end("line reversed");
        begin(); g.setStrokeStyle(Graphics.DOTTED); g.drawLine(0, 0, 11, 0); end("line dotted");
    }

    static void rects() {
        begin(); g.drawRect(1, 1, 5, 3); end("rect");
        begin(); g.fillRect(1, 1, 5, 3); end("fill rect");
        begin(); g.drawRect(5, 5, -2, 3); g.fillRect(1, 1, 0, 5); end("rect empty");
        begin(); g.drawRoundRect(1, 1, 9, 7, 4, 4); end("round rect");
        begin(); g.fillRoundRect(1, 1, 9, 7, 4, 4); end("fill round rect");
    }

    static void arcs() {
        begin(); g.drawArc(1, 1, 9, 9, 0, 360); end("arc circle");
        begin(); g.fillArc(1, 1, 10, 10, 0, 90); end("fill arc quarter");
        begin(); g.drawArc(1, 1, 10, 10, 30, -60); end("arc negative extent");
        begin(); g.drawArc(1, 1, 10, 10, 330, 60); end("arc positive extent");
        begin(); g.drawArc(1, 1, 9, 9, 0, 0x80000000); end("arc min extent");
        begin(); g.drawArc(1, 1, 9, 9, 45, 0); end("arc zero extent");
    }

    static void polygons() {
        begin(); g.drawPolygon(new int[] {1, 10, 1}, new int[] {1, 5, 10}); end("polygon");
        begin(); g.translate(2, 1); g.drawPolygon(new int[] {0, 4}, new int[] {0, 4});
        g.drawPolygon(new int[0], new int[0]); end("polygon too few");
        try {
            g.drawPolygon(new int[] {1, 2, 3}, new int[] {1, 2});
            note("polygon lengths", "drawn");
        } catch (Throwable t) {
            note("polygon lengths", thrown(t));
        }
        try {
            g.drawPolygon(null, new int[] {1});
            note("polygon null", "drawn");
        } catch (Throwable t) {
            note("polygon null", thrown(t));
        }
    }

    static void clips() {
        begin(); g.setPixel(3, 4); end("pixel");
        begin(); g.translate(3, 2); g.fillRect(0, 0, 2, 2); end("translate");
        begin(); g.clipRect(2, 3, 4, 5); g.fillRect(0, 0, 12, 12); end("clip rect");
        begin(); g.translate(2, 2); g.clipRect(0, 0, 3, 3); g.fillRect(-5, -5, 20, 20);
        end("clip translated");
        begin(); g.clipRect(0, 0, 2, 2); g.setClip(5, 5, 3, 3); g.fillRect(0, 0, 12, 12);
        end("set clip");
        begin(); g.clipRect(0, 0, 3, 3); g.clipRect(5, 5, 3, 3); g.fillRect(0, 0, 12, 12);
        g.drawLine(0, 0, 11, 11); end("clip empty");
        begin(); g.setClip(8, 8, 20, 20); g.fillRect(0, 0, 12, 12); end("clip beyond target");
        begin(); g.setClip(-4, -4, 6, 6); g.fillRect(-10, -10, 30, 30); end("clip before target");
        begin();
        g.translate(1, 2);
        g.setClip(3, 4, 5, 6);
        String values = g.getClipX() + " " + g.getClipY() + " " + g.getClipWidth() + " "
                        + g.getClipHeight();
        g.translate(1, 1);
        values = values + " / " + g.getClipX() + " " + g.getClipY() + " " + g.getTranslateX()
                 + " " + g.getTranslateY();
        g.clipRect(0, 0, 1, 1);
        g.clipRect(5, 5, 1, 1);
        values = values + " / " + g.getClipWidth() + " " + g.getClipHeight();
        note("clip values", values);
    }

    static void operations() {
        begin(); g.setColor(0xFFFFFF); g.setXORMode(true); g.fillRect(1, 1, 4, 4);
        g.fillRect(3, 3, 4, 4); end("xor");
        begin(); g.setXORMode(true); g.setXORMode(false); g.fillRect(1, 1, 2, 2); end("xor off");
        begin();
        g.setAlpha(100);
        g.fillRect(0, 0, 2, 2);
        int blended = g.getPixel(0, 0);
        g.setAlpha(300);
        g.fillRect(2, 0, 2, 2);
        note("alpha", Art.hex(blended) + " " + Art.hex(g.getPixel(2, 0)) + " " + g.getAlpha());
        begin(); g.setColor(0xFF0000); g.setPixel(1, 1); g.setColor(0x00FF00); g.setPixel(2, 1);
        g.setColor(0, 0, 255); g.setPixel(3, 1);
        note("get pixel", Art.hex(g.getPixel(1, 1)) + " " + Art.hex(g.getPixel(2, 1)) + " "
                              + Art.hex(g.getPixel(3, 1)) + " " + Art.hex(g.getPixel(9, 9)) + " "
                              + Art.hex(g.getPixel(-1, 0)) + " " + Art.hex(g.getPixel(12, 0)));
        end("colours");
        begin(); g.setGrayScale(128);
        note("gray", Art.hex(g.getColor()) + " " + g.getGrayScale() + " " + g.getRedComponent());
        String errors = "";
        try {
            g.setGrayScale(256);
        } catch (IllegalArgumentException e) {
            errors = errors + e.getMessage();
        }
        try {
            g.setColor(0, 256, 0);
        } catch (IllegalArgumentException e) {
            errors = errors + " / " + e.getMessage();
        }
        try {
            g.setStrokeStyle(2);
        } catch (IllegalArgumentException e) {
            errors = errors + " / " + e.getMessage();
        }
        note("state errors", errors);
    }

    static void copies() {
        begin(); g.fillRect(0, 0, 3, 3); g.copyArea(6, 6, 0, 0, 3, 3); end("copy area");
        begin(); g.fillRect(0, 0, 2, 2); g.copyArea(0, 0, -2, -2, 4, 4); end("copy area outside");
        begin(); g.fillRect(0, 0, 2, 2); g.translate(4, 4); g.copyArea(1, 1, -4, -4, 2, 2);
        end("copy area translated");
        begin();
        int[] red = {0xFF0000, 0xFF0000, 0, 0x00FF00, 0x00FF00};
        g.setRGBPixels(1, 1, 2, 2, red, 0, 12);
        g.setRGBPixels(10, 10, 4, 1, red, 0, 16);
        end("set rgb pixels");
        begin();
        byte[] raw = {0, 0x1F, 0, 0x1F, 0, 0x1F, 0};
        g.setPixels(2, 2, 3, 1, raw, 1, 6);
        g.setPixels(2, 4, 1, 2, raw, 1, 2);
        end("set pixels");
        begin();
        g.fillRect(1, 1, 2, 1);
        byte[] out = new byte[8];
        g.getPixels(0, 1, 4, 1, out, 0, 8);
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < out.length; i++) {
            s.append(out[i] & 0xFF).append(' ');
        }
        int[] rgb = new int[6];
        for (int i = 0; i < rgb.length; i++) rgb[i] = 7;
        g.getRGBPixels(10, 1, 3, 2, rgb, 0, 12);
        for (int i = 0; i < rgb.length; i++) {
            s.append(Art.hex(rgb[i])).append(' ');
        }
        note("get pixels", s.toString());
    }

    static void images() {
        Image sprite = Art.blank(3, 2);
        Graphics sg = sprite.getGraphics();
        sg.setColor(0);
        sg.fillRect(0, 0, 3, 2);
        int[] anchors = {0, Graphics.TOP | Graphics.LEFT, Graphics.HCENTER | Graphics.VCENTER,
                         Graphics.RIGHT | Graphics.BOTTOM, Graphics.BASELINE,
                         Graphics.HCENTER | Graphics.RIGHT, Graphics.VCENTER | 16,
                         Graphics.VCENTER | Graphics.BOTTOM, 48, -1};
        for (int i = 0; i < anchors.length; i++) {
            begin();
            try {
                g.drawImage(sprite, 6, 6, anchors[i]);
                end("image anchor " + anchors[i]);
            } catch (Throwable t) {
                note("image anchor " + anchors[i], thrown(t));
            }
        }
        begin();
        g.clipRect(20, 20, 1, 1);
        g.drawImage(sprite, 6, 6, Graphics.BASELINE);
        end("image anchor unchecked when clipped away");
        begin(); g.translate(-1, 8); g.drawImage(sprite, 0, 0, 0); end("image translated");
        try {
            g.drawImage(null, 0, 0, 0);
        } catch (Throwable t) {
            note("image null", thrown(t));
        }
        // Drawn into itself (a scene's target may be the screen, which is no image).
        if (scene == null) {
            begin();
            g.fillRect(0, 0, 2, 2);
            g.drawImage(img, 3, 3, 0);
            end("image into itself");
        }
        // An immutable copy keeps the pixels the mutable image had when it was made.
        Image source = Art.blank(4, 2);
        Graphics sourceGraphics = source.getGraphics();
        sourceGraphics.setColor(0);
        sourceGraphics.fillRect(0, 0, 2, 2);
        Image copy = Image.createImage(source);
        sourceGraphics.fillRect(2, 0, 2, 2);
        begin();
        g.drawImage(copy, 1, 1, 0);
        note("image copy", copy.isMutable() + " " + source.isMutable() + " "
                               + (Image.createImage(copy) == copy));
        end("image copy drawn");
        try {
            Image.createImage(Image.createImage(2, 2)).getGraphics();
            note("immutable graphics", "made");
        } catch (Throwable t) {
            note("immutable graphics", thrown(t));
        }
    }

    static void text() {
        int[] anchors = {0, Graphics.TOP | Graphics.LEFT, 16 | Graphics.LEFT,
                         Graphics.HCENTER | Graphics.TOP,
                         Graphics.RIGHT | Graphics.BOTTOM, Graphics.HCENTER | Graphics.BASELINE,
                         Graphics.HCENTER | Graphics.RIGHT, Graphics.VCENTER, 48,
                         Graphics.BOTTOM | Graphics.BASELINE, 0x80, 256, -1};
        for (int i = 0; i < anchors.length; i++) {
            begin(16, 12);
            try {
                g.drawString("AB", 6, 6, anchors[i]);
                end("text anchor " + anchors[i]);
            } catch (Throwable t) {
                note("text anchor " + anchors[i], thrown(t));
            }
        }
        begin(16, 12); g.drawString("", 6, 6, 0); g.drawString("", 6, 6, 2); end("text empty");
        begin(16, 12); g.translate(1, -2); g.drawChar('A', 0, 0, 0);
        g.drawChars(new char[] {'x', 'A', 'B'}, 1, 1, 8, 0, 0);
        g.drawSubstring("ABC", 2, 1, 4, 5, 0); end("text pieces");
        begin(16, 12); g.drawString("\uAC00A", 0, 0, 0); end("text hangul");
        begin(16, 12); g.setColor(0xFFFFFF); g.setXORMode(true); g.drawString("AA", 0, 0, 0); g.drawString("A", 0, 0, 0);
        end("text xor");
        String errors = "";
        char[] abc = {'A', 'B', 'C'};
        int[][] ranges = {{-1, 1}, {3, 0}, {0, 4}, {1, -1}, {2, 2}};
        for (int i = 0; i < ranges.length; i++) {
            try {
                g.drawChars(abc, ranges[i][0], ranges[i][1], 0, 0, 0);
                errors = errors + " ok";
            } catch (Throwable t) {
                errors = errors + " " + thrown(t);
            }
            try {
                g.drawSubstring("ABC", ranges[i][0], ranges[i][1], 0, 0, 0);
                errors = errors + " ok";
            } catch (Throwable t) {
                errors = errors + " " + thrown(t);
            }
        }
        try {
            g.drawString(null, 0, 0, 0);
        } catch (Throwable t) {
            errors = errors + " " + thrown(t);
        }
        try {
            g.drawChars(null, 0, 1, 0, 0, 0);
        } catch (Throwable t) {
            errors = errors + " " + thrown(t);
        }
        note("text errors", errors);
    }

    static void fonts() {
        Font f = Font.getDefaultFont();
        String s = f.getHeight() + " " + f.getBaselinePosition() + " " + f.stringWidth("AB") + " "
                   + f.charWidth('A') + " " + f.charWidth('\uAC00') + " "
                   + f.charsWidth(new char[] {'A', '\uAC00', 'B'}, 1, 2) + " "
                   + f.charsWidth(new char[0], 0, 0) + " " + f.substringWidth("ABC", 1, 2) + " "
                   + f.substringWidth("ABC", 1, 0);
        Font big = Font.getFont(Font.FACE_MONOSPACE, Font.STYLE_BOLD, Font.SIZE_LARGE);
        s = s + " / " + (big == Font.getFont(32, 1, 16)) + " " + big.getFace() + " "
            + big.getStyle() + " " + big.getSize() + " " + big.isBold();
        int[][] bad = {{-1, 1}, {3, 0}, {0, 4}, {1, -1}};
        for (int i = 0; i < bad.length; i++) {
            try {
                s = s + " " + f.charsWidth(new char[] {'A', 'B', 'C'}, bad[i][0], bad[i][1]);
            } catch (Throwable t) {
                s = s + " " + thrown(t);
            }
            try {
                s = s + " " + f.substringWidth("ABC", bad[i][0], bad[i][1]);
            } catch (Throwable t) {
                s = s + " " + thrown(t);
            }
        }
        try {
            f.stringWidth(null);
        } catch (Throwable t) {
            s = s + " " + thrown(t);
        }
        try {
            Font.getFont(1, 0, 0);
        } catch (Throwable t) {
            s = s + " " + thrown(t);
        }
        note("font", s);
    }

    static void all() {
        lines();
        rects();
        arcs();
        polygons();
        clips();
        operations();
        copies();
        images();
        text();
        fonts();
    }

    public static void main(String[] args) {
        all();
        System.out.println("== end");
    }
}
