/*
 * Checks the VM's conversions between doubles and text against two fixed tables, one for writing
 * and one for parsing. expectTexts runs both tables, first under the C locale and then under a
 * German one whose decimal mark is a comma, so a conversion that follows the locale fails the
 * second pass. A separate test feeds written text back to the parser.
 */
#include "vm/double_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

struct TextCase {
    double value;
    const char* text;
};

// Values from 0.001 up to just below 10000000 take the plain form with twenty decimals, as
// 9999999.5 does; 0.0005 and 10000000.0 lie outside and take the exponent form. That form is
// padded to one total width, so a minus sign costs one trailing space.
const TextCase kDoubleTexts[] = {
    {0.0, "0.0"},
    {-0.0, "-0.0"},
    {1.5, "1.50000000000000000000"},
    {-1.5, "-1.50000000000000000000"},
    {0.5, "0.50000000000000000000"},
    {0.1, "0.10000000000000000555"},
    {100.0, "100.00000000000000000000"},
    {1234567.0, "1234567.00000000000000000000"},
    {9999999.5, "9999999.50000000000000000000"},
    {0.001, "0.00100000000000000002"},
    {0.00123, "0.00122999999999999997"},
    {12345678.0, "1.234568E+007                           "},
    {-12345678.0, "-1.234568E+007                          "},
    {10000000.0, "1.000000E+007                           "},
    {0.0005, "5.000000E-004                           "},
    {1e300, "1.000000E+300                           "},
    {4.9e-324, "4.940656E-324                           "},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
    {std::numeric_limits<double>::infinity(), "Infinity"},
    {-std::numeric_limits<double>::infinity(), "-Infinity"},
    // Float.toString formats the float's double value.
    {double(0.1f), "0.10000000149011611938"},
    {double(3.4028235e38f), "3.402823E+038                           "},
};

struct ParseCase {
    const char* text;
    bool valid;
    double value;
};

const ParseCase kParses[] = {
    {"12.5", true, 12.5},
    {"  12.5f  ", true, 12.5},
    {"\t-3D", true, -3.0},
    {"+.5", true, 0.5},
    {"1.", true, 1.0},
    {"1.e2", true, 100.0},
    {"6.02E23", true, 6.02e23},
    {"1e-2", true, 0.01},
    {"1e999", true, std::numeric_limits<double>::infinity()},
    {"-1e999", true, -std::numeric_limits<double>::infinity()},
    {"1e-999", true, 0.0},
    {"", false, 0},
    {"   ", false, 0},
    {"f", false, 0},
    {".", false, 0},
    {"1-2", false, 0},
    {"--1", false, 0},
    {"1e", false, 0},
    {"e5", false, 0},
    {"1e+", false, 0},
    {"0x10", false, 0},
    {"NaN", false, 0},
    {"1,5", false, 0},
    {"1 2", false, 0},
    {"1ff", false, 0},
};

void expectTexts(const char* localeName) {
    SCOPED_TRACE(localeName);
    for (const TextCase& c : kDoubleTexts) {
        EXPECT_EQ(javaDoubleText(c.value), c.text) << "value " << c.value;
    }
    for (const ParseCase& c : kParses) {
        std::optional<double> v = javaParseDouble(c.text, std::strlen(c.text));
        // An assertion, because reading *v below is undefined when the parser returned no value.
        ASSERT_EQ(v.has_value(), c.valid) << '"' << c.text << '"';
        if (c.valid) {
            EXPECT_EQ(*v, c.value) << '"' << c.text << '"';
        }
    }
}

TEST(JavaNumberText, FormsAndGrammarDoNotDependOnTheLocale) {
    expectTexts("C");
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing (scripts/install-deps.sh generates it)";
    // Proves that the C library now writes 1,5; without a comma in effect the second pass would
    // show nothing new.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale does not write a decimal comma";
    expectTexts("de_DE.UTF-8");
    std::setlocale(LC_ALL, "C");
}

TEST(JavaNumberText, RoundTripsEveryPlainText) {
    // A plain text read back gives the value it was made from, to its 20 decimals.
    for (double x : {0.001, 0.123456789, 1.0 / 3.0, 42.0, 9999999.999}) {
        std::string text = javaDoubleText(x);
        std::optional<double> back = javaParseDouble(text.data(), text.size());
        ASSERT_TRUE(back.has_value()) << text;
        // The double nearest to 0.001 is about 2.2e-19 away and the larger values have wider gaps,
        // so this bound admits only the identical double.
        EXPECT_NEAR(*back, x, 1e-19) << text;
    }
}

} // namespace
