// Draws the default skin: a candy-bar handset with a 240 x 320 LCD, written as the 24-bit BMP
// "default.bmp" and the skin file "default.skin" that names its keys.
//   make_default_skin <output folder>
#include "handset/skin_picture.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The picture's size in pixels. A row takes 300 x 3 = 900 bytes in the BMP, already a multiple of
// 4, so rows need no padding.
constexpr int kWidth = 300, kHeight = 720;
// QRect takes x, y, width, height, so the last column is 30 + 240 - 1 = 269 and the last row 64 +
// 320 - 1 = 383. The glass in drawBody has fixed coordinates around this area and must move with
// it.
constexpr QRect kLcd(30, 64, 240, 320);

enum class Style { Light, Dark, Send, End, Side, Nav };

// One entry feeds both outputs: `rect` places the key in the picture and in the skin file, so the
// two cannot drift apart. `name` is written to the skin file and also selects the shape in
// drawNav; `label` and `letters` are only drawn.
struct Key {
    const char* name;
    QRect rect;
    const char* label;
    const char* letters;
    Style style;
};

// Built once, on the first call. The drawing loop and skinText both walk this table, so its order
// is the order of the KEY lines. The names must match skinKeyCode's exactly, including case.
const std::vector<Key>& keys() {
    static const std::vector<Key> k = {
        {"MH_KEY_SOFT1", {26, 408, 70, 26}, "SOFT1", "", Style::Dark},
        {"MH_KEY_SOFT2", {204, 408, 70, 26}, "SOFT2", "", Style::Dark},
        {"MH_KEY_SEND", {26, 446, 62, 30}, "SEND", "", Style::Send},
        {"MH_KEY_CLEAR", {26, 486, 62, 30}, "CLR", "", Style::Dark},
        {"MH_KEY_END", {212, 446, 62, 30}, "END", "", Style::End},
        {"MH_KEY_POWER", {212, 486, 62, 30}, "PWR", "", Style::Dark},
        {"MH_KEY_UP", {126, 420, 48, 26}, "", "", Style::Nav},
        {"MH_KEY_DOWN", {126, 494, 48, 26}, "", "", Style::Nav},
        {"MH_KEY_LEFT", {98, 446, 28, 48}, "", "", Style::Nav},
        {"MH_KEY_RIGHT", {174, 446, 28, 48}, "", "", Style::Nav},
        {"MH_KEY_SELECT", {130, 450, 40, 40}, "OK", "", Style::Nav},
        {"MH_KEY_1", {30, 544, 74, 32}, "1", "", Style::Light},
        {"MH_KEY_2", {113, 544, 74, 32}, "2", "ABC", Style::Light},
        {"MH_KEY_3", {196, 544, 74, 32}, "3", "DEF", Style::Light},
        {"MH_KEY_4", {30, 582, 74, 32}, "4", "GHI", Style::Light},
        {"MH_KEY_5", {113, 582, 74, 32}, "5", "JKL", Style::Light},
        {"MH_KEY_6", {196, 582, 74, 32}, "6", "MNO", Style::Light},
        {"MH_KEY_7", {30, 620, 74, 32}, "7", "PQRS", Style::Light},
        {"MH_KEY_8", {113, 620, 74, 32}, "8", "TUV", Style::Light},
        {"MH_KEY_9", {196, 620, 74, 32}, "9", "WXYZ", Style::Light},
        {"MH_KEY_ASTERISK", {30, 658, 74, 32}, "*", "", Style::Light},
        {"MH_KEY_0", {113, 658, 74, 32}, "0", "+", Style::Light},
        {"MH_KEY_POUND", {196, 658, 74, 32}, "#", "", Style::Light},
        {"MH_KEY_SIDE_UP", {2, 150, 14, 40}, "+", "", Style::Side},
        {"MH_KEY_SIDE_DOWN", {2, 196, 14, 40}, "-", "", Style::Side},
        {"MH_KEY_SIDE_SEL", {2, 250, 14, 28}, "o", "", Style::Side},
    };
    return k;
}

// The size is in pixels, not points, so the text fits the fixed key rectangles whatever the screen
// resolution. The style hint steers the font choice when the named family is not installed.
QFont font(int pixels, bool bold) {
    QFont f("DejaVu Sans");
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Paints from back to front and must run before the keys, which lie on top. The first fill covers
// the whole image, which matters because a new QImage holds undefined pixels.
void drawBody(QPainter& p) {
    p.fillRect(QRect(0, 0, kWidth, kHeight), QColor(0xe9, 0xec, 0xef));
    QRectF body(12, 8, 276, 700);
    // A soft shadow, then the shell.
    for (int i = 6; i > 0; --i) {
        // Each pass grows the shell's outline by i pixels and shifts it 2 right and 4 down. The
        // nearly transparent layers add up where they overlap, so the shadow is darkest next to
        // the shell and fades outwards.
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 10));
        p.drawRoundedRect(body.adjusted(-i + 2, -i + 4, i + 2, i + 4), 44 + i, 44 + i);
    }
    QLinearGradient shell(body.topLeft(), body.bottomLeft());
    shell.setColorAt(0, QColor(0x4f, 0x58, 0x65));
    shell.setColorAt(1, QColor(0x27, 0x2c, 0x34));
    p.setBrush(shell);
    p.setPen(QPen(QColor(0x76, 0x80, 0x8c), 2));
    p.drawRoundedRect(body, 44, 44);

    // Earpiece and maker's mark.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x16, 0x19, 0x1e));
    p.drawRoundedRect(QRectF(120, 24, 60, 7), 3.5, 3.5);
    p.setPen(QColor(0xb8, 0xc0, 0xca));
    p.setFont(font(10, true));
    p.drawText(QRect(0, 34, kWidth, 14), Qt::AlignCenter, "HANDEMU");

    // The LCD's glass and the opening it shows through.
    QRectF glass(22, 54, 256, 340);
    p.setPen(QPen(QColor(0x08, 0x09, 0x0b), 1));
    p.setBrush(QColor(0x12, 0x15, 0x1a));
    p.drawRoundedRect(glass, 12, 12);
    // A dark frame one pixel wide is left around the LCD when the next fill covers the middle.
    // Both are plain rectangles, so the opening matches the SCREEN corners exactly.
    p.fillRect(kLcd.adjusted(-1, -1, 1, 1), QColor(0x05, 0x05, 0x05));
    p.fillRect(kLcd, QColor(0xf4, 0xf6, 0xf0));

    // The ring of the direction keys.
    QRectF ring(94, 416, 112, 108);
    QRadialGradient metal(ring.center(), 58);
    metal.setColorAt(0, QColor(0x9a, 0xa3, 0xae));
    metal.setColorAt(1, QColor(0x5d, 0x66, 0x72));
    p.setBrush(metal);
    p.setPen(QPen(QColor(0x2a, 0x2f, 0x36), 1.5));
    p.drawEllipse(ring);
}

// fillPath takes its own brush and draws no outline, so the painter's current pen and brush do not
// matter here and stay unchanged.
void drawTriangle(QPainter& p, QPointF tip, QPointF a, QPointF b) {
    QPainterPath path;
    path.moveTo(tip);
    path.lineTo(a);
    path.lineTo(b);
    path.closeSubpath();
    p.fillPath(path, QColor(0x1d, 0x21, 0x27));
}

// The five direction keys share one style, so the name decides the shape. Whatever is not matched
// by name gets the right-hand arrow, so a further Nav key needs its own branch.
void drawNav(QPainter& p, const Key& k) {
    // The conversion to QRectF gives the true middle: for x 126 and width 48 it is 150, where
    // QRect's integer centre would be 149 and the arrow would sit off the ring's axis.
    QPointF c = QRectF(k.rect).center();
    std::string name = k.name;
    if (name == "MH_KEY_SELECT") {
        QRadialGradient g(c, 22);
        g.setColorAt(0, QColor(0xe8, 0xeb, 0xef));
        g.setColorAt(1, QColor(0xa9, 0xb1, 0xbb));
        p.setBrush(g);
        p.setPen(QPen(QColor(0x2a, 0x2f, 0x36), 1.5));
        // A radius of 19 in the 40 x 40 rectangle leaves a pixel on each side for the outline.
        p.drawEllipse(c, 19, 19);
        p.setPen(QColor(0x1d, 0x21, 0x27));
        p.setFont(font(12, true));
        p.drawText(k.rect, Qt::AlignCenter, k.label);
    } else if (name == "MH_KEY_UP") {
        // y grows downwards, so the tip lies 7 above the centre and the base 5 below it; the other
        // arrows are this shape turned.
        drawTriangle(p, c + QPointF(0, -7), c + QPointF(-8, 5), c + QPointF(8, 5));
    } else if (name == "MH_KEY_DOWN") {
        drawTriangle(p, c + QPointF(0, 7), c + QPointF(-8, -5), c + QPointF(8, -5));
    } else if (name == "MH_KEY_LEFT") {
        drawTriangle(p, c + QPointF(-7, 0), c + QPointF(5, -8), c + QPointF(5, 8));
    } else {
        drawTriangle(p, c + QPointF(7, 0), c + QPointF(-5, -8), c + QPointF(-5, 8));
    }
}

// Nav keys leave first, so the default branch of the switch serves the Dark and Side styles.
void drawKey(QPainter& p, const Key& k) {
    if (k.style == Style::Nav) return drawNav(p, k);
    QRectF r(k.rect);
    QColor top, bottom, ink;
    switch (k.style) {
    case Style::Light:
        top = QColor(0xf6, 0xf7, 0xf9), bottom = QColor(0xc6, 0xcc, 0xd4),
        ink = QColor(0x1f, 0x23, 0x29);
        break;
    case Style::Send:
        top = QColor(0x4c, 0xc7, 0x6a), bottom = QColor(0x1f, 0x8a, 0x3f), ink = Qt::white;
        break;
    case Style::End:
        top = QColor(0xf2, 0x6b, 0x63), bottom = QColor(0xb8, 0x2a, 0x25), ink = Qt::white;
        break;
    default:
        top = QColor(0x6b, 0x74, 0x80), bottom = QColor(0x3c, 0x43, 0x4d),
        ink = QColor(0xf0, 0xf2, 0xf5);
        break;
    }
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.setBrush(g);
    p.setPen(QPen(QColor(0x15, 0x18, 0x1c), 1));
    double radius = k.style == Style::Side ? 4 : 9;
    // A one-pixel pen is centred on its path. The half-pixel inset puts the outline on whole
    // pixels, keeping it sharp and inside the rectangle: a key starting at x 2 has its left line
    // at 2.5, which fills column 2.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.setPen(ink);
    // The digit is right-aligned in the left part and the letters start just past the middle. For
    // a key at x 30, 74 wide, the digit's box ends at column 68 and the letters begin at 72. Keys
    // without letters centre a larger label instead.
    if (k.style == Style::Light && *k.letters) {
        p.setFont(font(19, true));
        QRect digit = k.rect.adjusted(0, 0, -k.rect.width() / 2 + 2, 0);
        p.drawText(digit, Qt::AlignVCenter | Qt::AlignRight, k.label);
        p.setFont(font(9, false));
        p.drawText(k.rect.adjusted(k.rect.width() / 2 + 5, 1, 0, 0),
                   Qt::AlignVCenter | Qt::AlignLeft, k.letters);
    } else {
        p.setFont(font(k.style == Style::Light ? 21 : 12, true));
        p.drawText(k.rect, Qt::AlignCenter, k.label);
    }
}

std::string skinText() {
    // The BMP_UP name must equal the file name main writes. It has no folder, so skinFindPicture
    // can find it beside the skin file. 512 kb is 524288 bytes, the same as kDefaultHeapBytes.
    std::string text = "MODEL Handemu Default\nVER 1.0\nMEMORY 512\nBMP_UP default.bmp\n";
    char line[128];
    std::snprintf(line, sizeof line, "SCREEN %d %d %d %d SCREEN_0 main\n", kLcd.left(), kLcd.top(),
                  kLcd.right(), kLcd.bottom());
    text += line;
    for (const Key& k : keys()) {
        // QRect's right and bottom are the last covered pixels, which is what the format's
        // inclusive corners ask for: SOFT1 at 26, 408 sized 70 x 26 becomes "KEY 26 408 95 433
        // MH_KEY_SOFT1".
        std::snprintf(line, sizeof line, "KEY %d %d %d %d %s\n", k.rect.left(), k.rect.top(),
                      k.rect.right(), k.rect.bottom(), k.name);
        text += line;
    }
    return text;
}

} // namespace

// Exit codes are 2 for wrong usage, 1 for a file that cannot be written and 0 for success. The
// output folder must exist already; it is not created here.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_default_skin <output folder>\n");
        return 2;
    }
    // Qt needs the application object before fonts can be used, so it comes ahead of any drawing.
    QGuiApplication app(argc, argv);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    {
        // The inner block destroys the painter, which finishes its work on the image before the
        // pixels are read below.
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        drawBody(p);
        for (const Key& k : keys()) drawKey(p, k);
    }
    SkinPicture picture;
    picture.width = kWidth;
    picture.height = kHeight;
    picture.pixels.resize(static_cast<size_t>(kWidth) * kHeight);
    // For this image format pixel() answers 0xFFRRGGBB, the word SkinPicture holds, and the rows
    // run from the top in both, so the values are copied as they are.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            picture.pixels[static_cast<size_t>(y) * kWidth + x] = image.pixel(x, y);

    std::string folder = argv[1];
    // The picture goes first: when it fails, the program stops before writing a skin that would
    // name it.
    if (!bmpWriteFile((folder + "/default.bmp").c_str(), picture)) {
        std::fprintf(stderr, "make_default_skin: cannot write %s/default.bmp\n", folder.c_str());
        return 1;
    }
    // Binary mode keeps the line ends as plain LF on every platform.
    std::ofstream skin(folder + "/default.skin", std::ios::binary);
    skin << skinText();
    if (!skin) {
        std::fprintf(stderr, "make_default_skin: cannot write %s/default.skin\n", folder.c_str());
        return 1;
    }
    return 0;
}
