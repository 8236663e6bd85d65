// The lightweight components (org.kwis.msp.lwc): their place in the class image, and Jlets of
// tests/platform/java/lwc that drive them with keys and print what their listeners heard.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "handset/services/config.h"
#include "handset/services/fontlib.h"
#include "handset/services/lcd.h"
#include "platform/event_queue.h"
#include "tests/vm/vm_run.h"
#include "vm/class_records.h"
#include "vm/class_table.h"
#include "vm/nativestack.h"
#include "vm/zipjar_builtin.h"

const ClassImage& builtinClassImage();

namespace {

// The closing slash keeps out packages whose names merely start the same way.
const char kPackage[] = "org/kwis/msp/lwc/";

// clang-format off
const std::set<std::string> kClasses = {
    "ActionListener", "AnnunciatorComponent", "AnnunciatorComponent$1",
    "AnnunciatorComponent$AnnunciatorEventListener", "ButtonComponent", "ChangeListener",
    "CheckboxComponent", "CheckboxGroup", "ComboComponent", "ComboComponent$ComboPopup",
    "ComboComponent$MyActionListener", "Command", "CommandBarComponent", "CommandListener",
    "Component", "ConstraintChecker", "ContainerComponent", "DateFieldComponent",
    "DateFieldComponent$EditCard", "Decorator", "DialogComponent",
    "DialogComponent$DialogActionListener", "DialogComponent$DisplayTimeControl",
    "EventListener", "FormComponent", "GrabKeyListener", "ImageComponent",
    "ImageComponent$ImageObserverImpl", "ImageComponent$ImagePlayObserverImpl",
    "LabelComponent", "ListComponent", "ListItemComponent", "ProgressComponent", "ProxyCard",
    "ScrollbarComponent", "ShellComponent", "TextBoxComponent", "TextComponent",
    "TextComponent$InputListener", "TextComponent$ModeViewer", "TextFieldComponent",
    "TextFieldComponent$Action", "TextFieldComponent$TextPopup", "TextFormatProcessor",
    "TickerComponent", "TickerComponent$RunTicker"};
// clang-format on

const std::set<std::string> kWithClinit = {"AnnunciatorComponent", "Decorator",
                                           "TextBoxComponent",     "TextComponent",
                                           "TextFieldComponent",   "TextFieldComponent$TextPopup"};

// One pass over the image fills the sets, and they are compared afterwards, so a failure prints
// whole sets and not just the first odd class.
TEST(LwcImage, TheFortySixClassesWithoutNativesAndOnlyTheSixInitialisers) {
    const ClassImage& image = builtinClassImage();
    std::set<std::string> found, withClinit, natives, anonymous;
    for (uint32_t i = 0; i < image.classCount; i++) {
        const ClassSlot* slot = image.classes[i];
        std::string name = slot->info->name;
        if (name.rfind(kPackage, 0) != 0) continue;
        // sizeof counts the NUL of the array, so one less is the length of the prefix.
        name = name.substr(sizeof kPackage - 1);
        found.insert(name);
        size_t dollar = name.rfind('$');
        // A digit after the last '$' marks an anonymous class, as in "AnnunciatorComponent$1".
        if (dollar != std::string::npos && std::isdigit(uint8_t(name[dollar + 1])))
            anonymous.insert(name);
        for (uint16_t m = 0; m < slot->info->methodCount; m++) {
            const MethodRecord* method = slot->info->methods[m];
            std::string key = method->key;
            if (method->accessFlags & ACC_NATIVE) natives.insert(name + "." + key);
            if (key == "()V+<clinit>") withClinit.insert(name);
        }
        // Only a class with an initialiser of its own or above it waits for first use.
        const bool waits = kWithClinit.count(name) != 0;
        // Both bits are compared together: a waiting class must have neither of them, any other
        // class both.
        EXPECT_EQ(slot->state & (CLASS_PERMANENT | CLASS_INITIALIZED),
                  waits ? 0u : CLASS_PERMANENT | CLASS_INITIALIZED)
            << name;
    }
    EXPECT_EQ(found, kClasses);
    EXPECT_EQ(withClinit, kWithClinit);
    // The message is evaluated only when the check fails, and then the set has a first element to
    // print.
    EXPECT_TRUE(natives.empty()) << *natives.begin();
    EXPECT_EQ(anonymous, std::set<std::string>{"AnnunciatorComponent$1"});
}

} // namespace

namespace {

// Runs one Jlet under the launcher and hands back its result. A failed boot is reported but does
// not end the test, so the caller's comparison still shows the console.
VmRunResult runJlet(const std::string& arguments, uint32_t heap = 1u << 20) {
    // Comes before the VM starts, so that components have a font when they are first laid out.
    EXPECT_EQ(fontLibraryBindIn(BOX_FONT_DIR, "boxFont.so"), 0);
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "org.kwis.msp.lcdui.Main";
    o.arguments = arguments;
    o.heapBytes = heap;
    VmRunResult r = runVm(o);
    EXPECT_TRUE(r.booted);
    return r;
}

// An empty list of lines means that the keys must be handled without a listener being told.
struct KeyCase {
    const char* keys; // "kind:keys", as lwc.Keys reads them
    std::vector<std::string> heard;
};

// One table per kind of component: what the listeners hear for a key sequence, each line
// once per change with the new state; sequences that change nothing hear nothing.
const KeyCase kCheckboxes[] = {
    {"check:S", {"A changed true main"}},
    {"check:SS", {"A changed true main", "A changed false main"}},
    {"check:UD", {}},
    {"group:S", {"A changed true main"}},
    {"group:SDS", {"A changed true main", "A changed false main", "B changed true main"}},
    {"group:SS", {"A changed true main"}}, // on stays on
};
// In "combo:SDS" the first S opens the list, D moves to entry 1 and the second S picks it; only
// the pick is told. A list component tells each move instead, and "list:DDD" hears two changes
// because the third D finds the selection at the last entry.
const KeyCase kChoices[] = {
    {"combo:SDS", {"ComboComponent changed 1 main"}},
    {"combo:SDDS", {"ComboComponent changed 2 main"}},
    {"combo:SS", {}},  // the same entry picked
    {"combo:SDC", {}}, // closed without a pick
    {"list:D", {"ListComponent changed 1 main"}},
    {"list:DS", {"ListComponent changed 1 main", "ListComponent action b main"}},
    {"list:DDD", {"ListComponent changed 1 main", "ListComponent changed 2 main"}},
    {"list:U", {}},
    {"button:S", {"ButtonComponent action OK main"}},
    {"button:SS", {"ButtonComponent action OK main", "ButtonComponent action OK main"}},
    {"button:DU", {}},
    {"command:[", {"command OK main"}},
    {"command:][", {"command Back main", "command OK main"}},
    {"command:S", {}},
};
// In "text:22R" the two presses of 2 compose one character, and the listener hears only the
// finished b. In "digits:12x3" the x is dropped without a change. A field, unlike a text
// component, tells its change once, when the editor is closed with OK.
const KeyCase kTexts[] = {
    {"text:22R", {"TextComponent changed b main"}}, // multi-tap, ended by an arrow
    {"text:x~", {"TextComponent changed x main", "TextComponent changed x\\ud55c main"}},
    {"text:xC", {"TextComponent changed x main", "TextComponent changed  main"}},
    {"text:C", {}},
    {"text:2C", {}}, // CLEAR takes the character being composed
    {"text:xyzwv",
     {"TextComponent changed x main", "TextComponent changed xy main",
      "TextComponent changed xyz main", "TextComponent changed xyzw main"}}, // at most 4
    {"digits:12x3",
     {"TextComponent changed 1 main", "TextComponent changed 12 main",
      "TextComponent changed 123 main"}},
    {"field:Sx[", {"TextFieldComponent changed x main"}}, // taken with OK
    {"field:x[", {"TextFieldComponent changed x main"}},  // typing opens the editor
    {"field:Sx]", {}},                                    // cancelled
    {"field:S[", {}},                                     // taken unchanged
    {"box:ab", {"TextBoxComponent changed a main", "TextBoxComponent changed ab main"}},
    {"box:aC", {"TextBoxComponent changed a main", "TextBoxComponent changed  main"}},
};
// The date starts as 2024-1-31. S opens the editor on the year, so U gives 2025. R moves on to the
// month and then the day, so RRD gives day 30. In "SR02S" month 2 has no day 31, and the day
// becomes 29 as 2024 is a leap year.
const KeyCase kDates[] = {
    {"date:SUS", {"DateFieldComponent changed 2025-1-31 main"}},
    {"date:SRRDS", {"DateFieldComponent changed 2024-1-30 main"}},
    {"date:SR02S", {"DateFieldComponent changed 2024-2-29 main"}}, // the day cut to February
    {"date:SUDS", {}},
    {"date:SU]", {}},
    {"date:SUC", {}},
};

// Puts the whole table into one run of lwc.Keys, which prints a "case" line before each sequence.
// The complete output is compared, so an extra or repeated event fails as surely as a missing one.
void expectHeard(const KeyCase* cases, size_t n) {
    std::string arguments = "lwc.Keys";
    std::string expected = "lcdui.Main Start :lwc.Keys\n";
    for (size_t i = 0; i < n; i++) {
        arguments += std::string(" ") + cases[i].keys;
        expected += std::string("case ") + cases[i].keys + "\n";
        for (const std::string& line : cases[i].heard) expected += line + "\n";
    }
    // Spelled as the launcher prints it; the comparison is exact.
    expected += "Jlet notifyDestoryed\n";
    EXPECT_EQ(programOutput(runJlet(arguments).console), expected);
}

TEST(LwcListeners, CheckboxesAndTheirGroup) {
    // The size comes from the array, so a row added to the table is run without a change here.
    expectHeard(kCheckboxes, std::size(kCheckboxes));
}

TEST(LwcListeners, CombosListsButtonsAndCommands) {
    expectHeard(kChoices, std::size(kChoices));
}

TEST(LwcListeners, TextEntry) {
    expectHeard(kTexts, std::size(kTexts));
}

TEST(LwcListeners, DateField) {
    expectHeard(kDates, std::size(kDates));
}

} // namespace

namespace {

TEST(LwcDialog, TakesTheKeysWhileShownAndClosesAfterItsDisplayTime) {
    // The form's focus stays on First while the dialog takes the keys and moves to Second only
    // after it has closed. The second dialog gets no answer: it closes by itself after its display
    // time, with null.
    EXPECT_EQ(programOutput(runJlet("lwc.Dialogs").console),
              "lcdui.Main Start :lwc.Dialogs\n"
              "shown, form focus First\n"
              "Question closed with No main, form focus First\n" // DOWN and SELECT its own
              "form Second main\n"                               // then the form's
              "command OK main\n"
              "command Back main\n"
              "Note closed with null main, form focus Second, after 500 ms true\n"
              "Jlet notifyDestoryed\n");
}

} // namespace

namespace {

constexpr int kLcdW = 120, kLcdH = 160; // the LCD without a skin
constexpr int kIconW = 16, kIconH = 19;

// Points to the map of the running test. The native below is a plain function and cannot capture
// it, so snapshot may be called only while this is set.
std::map<int, std::vector<uint16_t>>* snapshots;

void nativeSnapshot() {
    // The native's int argument lies on the VM's stack and has to be taken off it here. A tag used
    // twice replaces the earlier picture.
    const int32_t tag = nativePopInt();
    LcdInfo lcd;
    MH_fbGetLcdInfo(1, &lcd);
    std::vector<uint16_t>& shot = (*snapshots)[tag];
    shot.clear();
    for (int y = 0; y < kLcdH; y++) {
        // Rows are bytesPerLine apart, which need not be the width in pixels, so the step is made
        // in bytes. The copy has no gaps: pixel (x, y) is at y * kLcdW + x.
        const auto* row = reinterpret_cast<const uint16_t*>(
            reinterpret_cast<const uint8_t*>(MH_fbGetBuffer()) + y * lcd.bytesPerLine);
        shot.insert(shot.end(), row, row + kLcdW);
    }
}

// Whether pixel (x, y) of icon n of "Annunciator.bmp" is ink, read from the file's own
// 24-bit rows, bottom row first.
bool iconInk(int n, int x, int y) {
    const uint8_t* bmp;
    uint32_t size;
    EXPECT_TRUE(JarFile_builtinResource("Annunciator.bmp", &bmp, &size));
    // The BMP header holds the offset of the pixels at bytes 10 to 13, lowest byte first.
    const uint32_t offset = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | uint32_t(bmp[13]) << 24;
    // BMP rows are padded to 4 bytes: 128 pixels of 24 bits are 3072 bits, or 384 bytes, which
    // needs no padding.
    const uint32_t stride = (128 * 24 + 31) / 32 * 4;
    // The rows are stored from the bottom up, so y = 0 is stored row 18. The icons stand side by
    // side, icon n starting 16 * n pixels to the right, with 3 bytes for a pixel.
    const size_t at = offset + size_t(kIconH - 1 - y) * stride + size_t(n * kIconW + x) * 3;
    EXPECT_LT(at + 2, size);
    return bmp[at] == 0 && bmp[at + 1] == 0 && bmp[at + 2] == 0;
}

// Pixels of the icon at (left, 0) of the snapshot that differ from icon n.
int iconDiffers(const std::vector<uint16_t>& shot, int left, int n) {
    // Ink must be black and the rest white in the LCD's 16-bit pixels, so 0 means that exactly
    // this icon is shown, background included.
    int differing = 0;
    for (int y = 0; y < kIconH; y++)
        for (int x = 0; x < kIconW; x++)
            if (shot[size_t(y * kLcdW + left + x)] != (iconInk(n, x, y) ? 0x0000 : 0xFFFF))
                differing++;
    return differing;
}

TEST(LwcAnnunciator, EventsShowTheirIconsAndTheTickerRuns) {
    std::map<int, std::vector<uint16_t>> shots;
    snapshots = &shots;
    // The LCD must exist with this size before the VM starts, since the snapshots assume rows of
    // kLcdW pixels.
    ASSERT_EQ(lcdBufferCreate(kLcdW, kLcdH), 0);
    // Signal 4 of 7 is two bars of four; battery 1 of 5 shows empty.
    MH_sysSetRssiLevel(4);
    MH_sysSetBatteryLevel(1);
    // Static because the events carry only the addresses of these arrays, which are read later,
    // when the events are handled.
    static const int32_t signal[2] = {0, 7}, battery[2] = {1, 0};
    // Waiting for "ready" makes sure that the Jlet has taken its first picture before the events
    // change the icons.
    whenConsoleShows("ready", 1, [] {
        MV_postHandsetEvent(8, intptr_t(signal));
        MV_postHandsetEvent(8, intptr_t(battery));
    });
    EXPECT_EQ(fontLibraryBindIn(BOX_FONT_DIR, "boxFont.so"), 0);
    VmRunOptions o;
    o.classPath = JAVA_CLASSES_DIR;
    o.mainClass = "org.kwis.msp.lcdui.Main";
    o.arguments = "lwc.Annunciator";
    o.heapBytes = 1u << 20;
    o.beforeRun = [] {
        EXPECT_TRUE(bindTestNative("lwc/Annunciator", "(I)V+snapshot", nativeSnapshot));
    };
    VmRunResult r = runVm(o);
    // shots is a local of this test, so the pointer must not outlast it.
    snapshots = nullptr;
    // The levels are handset state that outlasts the VM; they go back to full for other tests.
    MH_sysSetRssiLevel(7);
    MH_sysSetBatteryLevel(5);
    EXPECT_EQ(programOutput(r.console), "lcdui.Main Start :lwc.Annunciator\nhandset's icons 2 5\n"
                                        "ready\nicons 4 5\nticker moved\nJlet notifyDestoryed\n");
    // Must hold before the lookups below: indexing the map with a missing tag would create an
    // empty picture, and its pixels would then be read out of range.
    ASSERT_EQ(shots.size(), 4u);
    // The icons keep 2 pixels from either edge, which puts the battery at 120 - 16 - 2 = 102.
    const int signalLeft = 2, batteryLeft = kLcdW - kIconW - 2;
    // Before: no bar and a full battery; after: four bars and an empty one.
    EXPECT_EQ(iconDiffers(shots[0], signalLeft, 0), 0);
    EXPECT_EQ(iconDiffers(shots[0], batteryLeft, 6), 0);
    EXPECT_EQ(iconDiffers(shots[1], signalLeft, 4), 0);
    EXPECT_EQ(iconDiffers(shots[1], batteryLeft, 5), 0);
    // Shows that the signal icon really changed, so the match in the second picture cannot come
    // from two equal icons.
    EXPECT_GT(iconDiffers(shots[0], signalLeft, 4), 0);
    // The ticker's line, below the annunciator, moved between two frames.
    int moved = 0;
    // Looks at the 12 rows from y = 19, directly below the icons; one differing pixel is enough to
    // show movement.
    for (int y = kIconH; y < kIconH + 12; y++)
        for (int x = 0; x < kLcdW; x++)
            if (shots[2][size_t(y * kLcdW + x)] != shots[3][size_t(y * kLcdW + x)]) moved++;
    EXPECT_GT(moved, 0);
}

} // namespace
