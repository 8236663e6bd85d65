// What every case of tests/platform/java/lcdui/DrawCases.java must draw, as Art.java prints
// it (the box around what is not white, '#' black, '.' white, 'r' 'g' 'b' pure channels);
// text is drawn with boxFont.so (3 x 5 boxes, 5 x 5 for Hangul). Shared by the tests that
// draw the cases into images and onto the screen.
#pragma once

namespace draw_cases {

// One case and its expected printout. The art covers only the box around the drawn pixels, so a
// shape that moves changes just the "at" line, while one that grows changes the size and the rows
// too. For example, "at 1,2 size 8x1" means columns 1 to 8 of row 2. In "xor" two 4 x 4 squares,
// offset by 2, cancel where they overlap: the box is 2 + 4 = 6 wide and high, with a white 2 x 2
// hole in the middle.
struct Drawn {
    // Anchor numbers are sums of the lcdui bits: 1 horizontal centre, 2 vertical centre, 4 left, 8
    // right, 16 top, 32 bottom, 64 baseline. The 3 x 2 image at 6,6 with anchor 40 (right and
    // bottom) starts at 6 - 3 = 3 and 6 - 2 = 4; anchor 3 gives 5,5. Two bits for the same axis,
    // as in 9 = 1 + 8 or 48 = 16 + 32, raise IllegalArgumentException, and so do 64 for images and
    // 2 for text.
    const char* name;
    // Every row ends in a newline, and cases that draw nothing read "empty". Text sizes follow
    // from the box font, so a change to its metrics changes them here: two one-byte characters
    // span 4 + 3 = 7 columns, a Hangul one and a one-byte one 6 + 3 = 9. Anchors use the full
    // advance of 8: from 6,7 anchor 1 starts at 6 - 4 = 2, and anchor 65 puts the top at 7 - 4 =
    // 3, the ascent above the baseline. Anchor 40 starts at 6 - 8 = -2, so the left edge cuts the
    // first box down to one column, "#.###".
    const char* art;
};

// Exceptions print their class name; the anchors are named by their value.
inline const Drawn kDrawCases[] = {
    {"line horizontal", "at 1,2 size 8x1\n"
                        "########\n"},
    {"line vertical", "at 3,1 size 1x6\n"
                      "#\n"
                      "#\n"
                      "#\n"
                      "#\n"
                      "#\n"
                      "#\n"},
    {"line diagonal", "at 1,1 size 5x5\n"
                      "#....\n"
                      ".#...\n"
                      "..#..\n"
                      "...#.\n"
                      "....#\n"},
    {"line point", "at 4,4 size 1x1\n"
                   "#\n"},
    {"line reversed", "at 2,3 size 7x1\n"
                      "#######\n"},
    {"line dotted", "at 1,0 size 10x1\n"
                    "##..##..##\n"},
    {"rect", "at 1,1 size 6x4\n"
             "######\n"
             "#....#\n"
             "#....#\n"
             "######\n"},
    {"fill rect", "at 1,1 size 5x3\n"
                  "#####\n"
                  "#####\n"
                  "#####\n"},
    {"rect empty", "empty\n"},
    {"round rect", "at 1,1 size 10x8\n"
                   ".########.\n"
                   "#........#\n"
                   "#........#\n"
                   "#........#\n"
                   "#........#\n"
                   "#........#\n"
                   "#........#\n"
                   ".########.\n"},
    {"fill round rect", "at 1,1 size 9x7\n"
                        "..######.\n"
                        ".########\n"
                        "#########\n"
                        "#########\n"
                        "#########\n"
                        "#########\n"
                        ".########\n"},
    {"arc circle", "at 1,1 size 10x10\n"
                   "...####...\n"
                   "..#....#..\n"
                   ".#......#.\n"
                   "#........#\n"
                   "#........#\n"
                   "#........#\n"
                   "#........#\n"
                   ".#......#.\n"
                   "..#....#..\n"
                   "...####...\n"},
    {"fill arc quarter", "at 6,1 size 5x5\n"
                         "#....\n"
                         "###..\n"
                         "####.\n"
                         "#####\n"
                         "#####\n"},
    {"arc negative extent", "at 11,4 size 1x5\n"
                            "#\n"
                            "#\n"
                            "#\n"
                            "#\n"
                            "#\n"},
    {"arc positive extent", "at 11,4 size 1x5\n"
                            "#\n"
                            "#\n"
                            "#\n"
                            "#\n"
                            "#\n"},
    {"arc min extent", "at 1,1 size 10x10\n"
                       "...####...\n"
                       "..#....#..\n"
                       ".#......#.\n"
                       "#........#\n"
                       "#........#\n"
                       "#........#\n"
                       "#........#\n"
                       ".#......#.\n"
                       "..#....#..\n"
                       "...####...\n"},
    {"arc zero extent", "empty\n"},
    {"polygon", "at 1,1 size 10x10\n"
                "##........\n"
                "#.##......\n"
                "#...##....\n"
                "#.....##..\n"
                "#.......##\n"
                "#......##.\n"
                "#....##...\n"
                "#..##.....\n"
                "###.......\n"
                "#.........\n"},
    {"polygon too few", "empty\n"},
    {"polygon lengths", "IllegalArgumentException\n"},
    {"polygon null", "NullPointerException\n"},
    {"pixel", "at 3,4 size 1x1\n"
              "#\n"},
    {"translate", "at 3,2 size 2x2\n"
                  "##\n"
                  "##\n"},
    {"clip rect", "at 2,3 size 4x5\n"
                  "####\n"
                  "####\n"
                  "####\n"
                  "####\n"
                  "####\n"},
    {"clip translated", "at 2,2 size 3x3\n"
                        "###\n"
                        "###\n"
                        "###\n"},
    {"set clip", "at 5,5 size 3x3\n"
                 "###\n"
                 "###\n"
                 "###\n"},
    {"clip empty", "empty\n"},
    {"clip beyond target", "at 8,8 size 4x4\n"
                           "####\n"
                           "####\n"
                           "####\n"
                           "####\n"},
    {"clip before target", "at 0,0 size 2x2\n"
                           "##\n"
                           "##\n"},
    {"clip values", "3 4 5 6 / 2 3 2 3 / 0 0\n"},
    {"xor", "at 1,1 size 6x6\n"
            "####..\n"
            "####..\n"
            "##..##\n"
            "##..##\n"
            "..####\n"
            "..####\n"},
    {"xor off", "at 1,1 size 2x2\n"
                "##\n"
                "##\n"},
    {"alpha", "848284 000000 255\n"},
    {"get pixel", "FF0000 00FF00 0000FF FFFFFF 000000 000000\n"},
    {"colours", "at 1,1 size 3x1\n"
                "rgb\n"},
    {"gray", "808080 127 128\n"},
    {"state errors", "Gray value out of range / null / invalid line style\n"},
    {"copy area", "at 0,0 size 9x9\n"
                  "###......\n"
                  "###......\n"
                  "###......\n"
                  ".........\n"
                  ".........\n"
                  ".........\n"
                  "......###\n"
                  "......###\n"
                  "......###\n"},
    {"copy area outside", "at 0,0 size 4x4\n"
                          "##..\n"
                          "##..\n"
                          "..##\n"
                          "..##\n"},
    {"copy area translated", "at 0,0 size 7x7\n"
                             "##.....\n"
                             "##.....\n"
                             ".......\n"
                             ".......\n"
                             ".......\n"
                             ".....##\n"
                             ".....##\n"},
    {"set rgb pixels", "at 1,1 size 11x10\n"
                       "rr.........\n"
                       "gg.........\n"
                       "...........\n"
                       "...........\n"
                       "...........\n"
                       "...........\n"
                       "...........\n"
                       "...........\n"
                       "...........\n"
                       ".........rr\n"},
    {"set pixels", "at 2,2 size 3x4\n"
                   "bbb\n"
                   "...\n"
                   "b..\n"
                   "b..\n"},
    {"get pixels", "255 255 0 0 0 0 255 255 F8FCF8 F8FCF8 000007 F8FCF8 F8FCF8 000007 \n"},
    {"image anchor 0", "at 6,6 size 3x2\n"
                       "###\n"
                       "###\n"},
    {"image anchor 4", "at 6,6 size 3x2\n"
                       "###\n"
                       "###\n"},
    {"image anchor 3", "at 5,5 size 3x2\n"
                       "###\n"
                       "###\n"},
    {"image anchor 40", "at 3,4 size 3x2\n"
                        "###\n"
                        "###\n"},
    {"image anchor 64", "IllegalArgumentException\n"},
    {"image anchor 9", "IllegalArgumentException\n"},
    {"image anchor 18", "IllegalArgumentException\n"},
    {"image anchor 34", "IllegalArgumentException\n"},
    {"image anchor 48", "IllegalArgumentException\n"},
    {"image anchor -1", "IllegalArgumentException\n"},
    {"image anchor unchecked when clipped away", "empty\n"},
    {"image translated", "at 0,8 size 2x2\n"
                         "##\n"
                         "##\n"},
    {"image null", "NullPointerException\n"},
    {"image into itself", "at 0,0 size 5x5\n"
                          "##...\n"
                          "##...\n"
                          ".....\n"
                          "...##\n"
                          "...##\n"},
    {"image copy", "false true true\n"},
    {"image copy drawn", "at 1,1 size 2x2\n"
                         "##\n"
                         "##\n"},
    {"immutable graphics", "IllegalStateException\n"},
    {"text anchor 0", "at 6,7 size 7x5\n"
                      "###.###\n"
                      "###.###\n"
                      "###.###\n"
                      "###.###\n"
                      "###.###\n"},
    {"text anchor 4", "at 6,7 size 7x5\n"
                      "###.###\n"
                      "###.###\n"
                      "###.###\n"
                      "###.###\n"
                      "###.###\n"},
    {"text anchor 20", "at 6,7 size 7x5\n"
                       "###.###\n"
                       "###.###\n"
                       "###.###\n"
                       "###.###\n"
                       "###.###\n"},
    {"text anchor 1", "at 2,7 size 7x5\n"
                      "###.###\n"
                      "###.###\n"
                      "###.###\n"
                      "###.###\n"
                      "###.###\n"},
    {"text anchor 40", "at 0,2 size 5x5\n"
                       "#.###\n"
                       "#.###\n"
                       "#.###\n"
                       "#.###\n"
                       "#.###\n"},
    {"text anchor 65", "at 2,3 size 7x5\n"
                       "###.###\n"
                       "###.###\n"
                       "###.###\n"
                       "###.###\n"
                       "###.###\n"},
    {"text anchor 9", "IllegalArgumentException\n"},
    {"text anchor 2", "IllegalArgumentException\n"},
    {"text anchor 48", "IllegalArgumentException\n"},
    {"text anchor 96", "IllegalArgumentException\n"},
    {"text anchor 128", "IllegalArgumentException\n"},
    {"text anchor 256", "IllegalArgumentException\n"},
    {"text anchor -1", "IllegalArgumentException\n"},
    {"text empty", "empty\n"},
    {"text pieces", "at 1,0 size 11x9\n"
                    "###.....###\n"
                    "###.....###\n"
                    "###.....###\n"
                    "###.....###\n"
                    "....###....\n"
                    "....###....\n"
                    "....###....\n"
                    "....###....\n"
                    "....###....\n"},
    {"text hangul", "at 0,1 size 9x5\n"
                    "#####.###\n"
                    "#####.###\n"
                    "#####.###\n"
                    "#####.###\n"
                    "#####.###\n"},
    {"text xor", "at 4,1 size 3x5\n"
                 "###\n"
                 "###\n"
                 "###\n"
                 "###\n"
                 "###\n"},
    {"text errors", " ArrayIndexOutOfBoundsException StringIndexOutOfBoundsException "
                    "ArrayIndexOutOfBoundsException StringIndexOutOfBoundsException "
                    "ArrayIndexOutOfBoundsException StringIndexOutOfBoundsException "
                    "ArrayIndexOutOfBoundsException StringIndexOutOfBoundsException "
                    "ArrayIndexOutOfBoundsException StringIndexOutOfBoundsException "
                    "NullPointerException NullPointerException\n"},
    {"font", "6 4 8 4 6 10 0 8 0 / true 32 1 16 true ArrayIndexOutOfBoundsException "
             "StringIndexOutOfBoundsException ArrayIndexOutOfBoundsException "
             "StringIndexOutOfBoundsException ArrayIndexOutOfBoundsException "
             "StringIndexOutOfBoundsException ArrayIndexOutOfBoundsException "
             "StringIndexOutOfBoundsException NullPointerException IllegalArgumentException\n"},
};

} // namespace draw_cases
