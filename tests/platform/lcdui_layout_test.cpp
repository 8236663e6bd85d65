// The lcdui natives read fields by position: the class image must lay them out as declared.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/lcdui_objects.h"
#include "vm/class_records.h"
#include "vm/class_table.h"

// Declared outside the unnamed namespace; inside it this would declare a different function that
// is defined nowhere.
const ClassImage& builtinClassImage();

namespace {

// Compares full class names written with slashes. The record belongs to the image and is not to be
// freed; a name that is absent gives null.
const ClassInfo* imageClass(const char* name) {
    const ClassImage& image = builtinClassImage();
    for (uint32_t i = 0; i < image.classCount; i++) {
        if (std::strcmp(image.classes[i]->info->name, name) == 0) return image.classes[i]->info;
    }
    return nullptr;
}

// The offset of an instance field, or -1.
int64_t fieldOffset(const ClassInfo* info, const std::string& key) {
    // A key is the type descriptor, a plus sign and the name, such as "I+transX", so a field whose
    // type changed is not found either. Static fields are skipped because they have no place in an
    // instance.
    for (uint16_t i = 0; i < info->fieldCount; i++) {
        const FieldRecord* f = info->fields[i];
        if (!(f->accessFlags & ACC_STATIC) && key == f->key) return f->offset;
    }
    return -1;
}

// One field and the offset constant that the native code uses for it.
struct FieldCase {
    const char* cls;
    const char* key;
    uint32_t offset;
};

TEST(LcduiLayout, FieldsSitWhereTheNativesReadThem) {
    using namespace lcdui;
    // When a field of these Java classes is added, moved or retyped, the constants of the natives
    // have to change with it.
    const FieldCase cases[] = {
        {"org/kwis/msp/lcdui/Graphics", "I+transX", kGraphicsTransX},
        {"org/kwis/msp/lcdui/Graphics", "I+transY", kGraphicsTransY},
        {"org/kwis/msp/lcdui/Graphics", "I+clipX1", kGraphicsClipX1},
        {"org/kwis/msp/lcdui/Graphics", "I+clipX2", kGraphicsClipX2},
        {"org/kwis/msp/lcdui/Graphics", "I+clipY1", kGraphicsClipY1},
        {"org/kwis/msp/lcdui/Graphics", "I+clipY2", kGraphicsClipY2},
        {"org/kwis/msp/lcdui/Graphics", "I+rgb", kGraphicsRgb},
        {"org/kwis/msp/lcdui/Graphics", "I+gray", kGraphicsGray},
        {"org/kwis/msp/lcdui/Graphics", "I+style", kGraphicsStyle},
        {"org/kwis/msp/lcdui/Graphics", "I+alpha", kGraphicsAlpha},
        {"org/kwis/msp/lcdui/Graphics", "I+mode", kGraphicsMode},
        {"org/kwis/msp/lcdui/Graphics", "Lorg/kwis/msp/lcdui/Font;+ft", kGraphicsFont},
        {"org/kwis/msp/lcdui/Graphics", "Lorg/kwis/msp/lcdui/Image;+img", kGraphicsImage},
        {"org/kwis/msp/lcdui/Graphics", "I+w", kGraphicsWidth},
        {"org/kwis/msp/lcdui/Graphics", "I+h", kGraphicsHeight},
        {"org/kwis/msp/lcdui/Font", "I+style", kFontStyle},
        {"org/kwis/msp/lcdui/Font", "I+size", kFontSize},
        {"org/kwis/msp/lcdui/Font", "I+face", kFontFace},
        {"org/kwis/msp/lcdui/Image", "I+w", kImageWidth},
        {"org/kwis/msp/lcdui/Image", "I+h", kImageHeight},
        {"org/kwis/msp/lcdui/Image", "I+mask", kImageMask},
        {"org/kwis/msp/lcdui/Image", "[B+imgData", kImageData},
        {"org/kwis/msp/lcdui/Image", "I+bpl", kImageBpl},
        {"org/kwis/msp/lcdui/Image", "[B+imgMask", kImageMaskData},
        {"org/kwis/msp/lcdui/Image", "I+mbpl", kImageMaskBpl},
        {"org/kwis/msp/lcdui/Image", "I+delay", kImageDelay},
        {"org/kwis/msp/lcdui/Image", "I+loopcount", kImageLoopCount},
        {"org/kwis/msp/lcdui/Image", "[B+imgSrc", kImageSource},
        {"org/kwis/msp/lcdui/Image", "[B+scratch", kImageScratch},
    };
    for (const FieldCase& c : cases) {
        const ClassInfo* info = imageClass(c.cls);
        // Ends the test on a missing class, as the next line reads through the pointer.
        ASSERT_NE(info, nullptr) << c.cls;
        // Both sides are 64 bits wide, so the -1 of a missing field cannot equal a 32-bit offset.
        EXPECT_EQ(fieldOffset(info, c.key), int64_t(c.offset)) << c.cls << " " << c.key;
    }
    // Nothing else lies among them.
    EXPECT_EQ(imageClass("org/kwis/msp/lcdui/Font")->instanceSize, 12u);
    // Eleven fields of 4 bytes, references included, make 44. A field that is missing from the
    // table would make the instance larger.
    EXPECT_EQ(imageClass("org/kwis/msp/lcdui/Image")->instanceSize, 44u);
    // Fifteen fields of 4 bytes make 60.
    EXPECT_EQ(imageClass("org/kwis/msp/lcdui/Graphics")->instanceSize, 60u);
}

} // namespace
